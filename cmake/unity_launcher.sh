#!/usr/bin/env bash
# Compiler launcher in front of ccache. CMake's unity batches include their
# sources by absolute path, so the same sources in a checkout in another
# folder would never hit the cache. A batch is therefore compiled from a copy
# beside it that names its sources relative to the batch's own folder; the
# copy is rewritten only when the batch changes, so its time stamp moves only
# then.
#   unity_launcher.sh SOURCE_ROOT CCACHE COMPILER ARGS...
set -euo pipefail
root=$1
shift
args=()
for a in "$@"; do
  case $a in
    "$root"/*/Unity/unity_*_cxx.cxx | "$root"/*/Unity/unity_*_c.c)
      dir=${a%/*}
      rest=${dir#"$root"/}
      up=
      while [[ -n $rest ]]; do
        up+=../
        [[ $rest == */* ]] && rest=${rest#*/} || rest=
      done
      copy=${a%.*}_rel.${a##*.}
      tmp=$copy.$$
      sed "s|^#include \"$root/|#include \"$up|" "$a" >"$tmp"
      if cmp -s "$tmp" "$copy"; then rm -f "$tmp"; else mv -f "$tmp" "$copy"; fi
      a=$copy
      ;;
  esac
  args+=("$a")
done
exec "${args[@]}"
