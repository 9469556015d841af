#!/usr/bin/env bash
# The options that `vesk -h` prints and the options table of README.md agree.
# Usage: readme_options.sh VESK README
set -u
from_help=$("$1" -h </dev/null 2>&1 | sed -nE 's/^ +(-[a-z]) (--[a-z-]+).*/\1 \2/p' | sort)
from_readme=$(sed -nE 's/^\| `(-[a-z])[^`]*`, `(--[a-z-]+)[^`]*`.*/\1 \2/p' "$2" | sort)
if [ -z "$from_help" ] || [ "$from_help" != "$from_readme" ]; then
  echo "vesk -h prints:"; echo "$from_help"
  echo "README.md lists:"; echo "$from_readme"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "$(wc -l <<<"$from_help") options agree"
echo "1 passed, 0 failed"
