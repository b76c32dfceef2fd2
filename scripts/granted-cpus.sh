#!/usr/bin/env bash
# granted-cpus.sh - prints how many processors this shell may really keep
# busy: nproc (which follows taskset and cpusets), lowered to the CPU
# quota of the cgroup it runs in or of any cgroup above it (cgroup v2
# cpu.max, cgroup v1 cpu.cfs_quota_us over cpu.cfs_period_us), rounded up.
# A container with a CPU limit still shows every core of its machine to
# nproc; test.sh sizes its parallel jobs from this figure instead.
# Sourced, it defines kelvaro_granted_cpus.
set -euo pipefail

# Prints the quota of one cgroup directory in whole processors, rounded
# up, or nothing when it sets none.
kelvaro_cgroup_quota_cpus() {
  local dir=$1 quota="" period=""
  if [ -r "$dir/cpu.max" ]; then
    read -r quota period <"$dir/cpu.max" || true
  elif [ -r "$dir/cpu.cfs_quota_us" ] && [ -r "$dir/cpu.cfs_period_us" ]; then
    read -r quota <"$dir/cpu.cfs_quota_us" || true
    read -r period <"$dir/cpu.cfs_period_us" || true
  fi
  case "$quota" in '' | max | -*) return 0 ;; esac
  case "$period" in '' | 0 | *[!0-9]*) return 0 ;; esac
  case "$quota" in *[!0-9]*) return 0 ;; esac
  echo $(((quota + period - 1) / period))
}

kelvaro_granted_cpus() {
  local cpus limit line hierarchy controllers path root dir
  cpus=$(nproc 2>/dev/null || echo 1)
  if [ -r /proc/self/cgroup ]; then
    while IFS= read -r line; do
      hierarchy=${line%%:*}
      controllers=${line#*:}
      controllers=${controllers%%:*}
      path=${line#*:*:}
      if [ "$hierarchy" = 0 ] && [ -z "$controllers" ]; then
        root=/sys/fs/cgroup
        [ -r "$root/cgroup.controllers" ] || root=/sys/fs/cgroup/unified
      elif [[ ",$controllers," == *,cpu,* ]]; then
        root=""
        for dir in /sys/fs/cgroup/cpu /sys/fs/cgroup/cpu,cpuacct /sys/fs/cgroup/cpuacct,cpu; do
          if [ -r "$dir/cpu.cfs_quota_us" ]; then
            root=$dir
            break
          fi
        done
        [ -n "$root" ] || continue
      else
        continue
      fi
      # The quota of every cgroup from this one up to the root holds.
      dir=$root$path
      while :; do
        limit=$(kelvaro_cgroup_quota_cpus "$dir")
        if [ -n "$limit" ] && [ "$limit" -lt "$cpus" ]; then cpus=$limit; fi
        [ "$dir" != "$root" ] && [ "$dir" != "$root/" ] || break
        dir=${dir%/*}
      done
    done </proc/self/cgroup
  fi
  [ "$cpus" -ge 1 ] 2>/dev/null || cpus=1
  echo "$cpus"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  kelvaro_granted_cpus
fi
