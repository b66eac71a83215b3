#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format and the root .clang-format:
#   scripts/format.sh           rewrites the files that differ
#   scripts/format.sh --check   changes nothing, lists the files that differ and fails if any do
# The sources are the C++ files git knows of (tracked, or new and not ignored), so build trees
# stay out.
set -euo pipefail
cd "$(dirname "$0")/.."
files=()
while IFS= read -r f; do
  [ -f "$f" ] && files+=("$f") # a deleted file stays listed until it is committed
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp' | sort -u)

if [ "${1:-}" != --check ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for all files; each difference is reported as FILE:LINE:COLUMN: error: ...
differing=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  sed 's/^/format: differs from clang-format: /' <<<"$differing" >&2
  echo "format: scripts/format.sh formats them" >&2
  exit 1
fi
echo "format: all ${#files[@]} C++ files as clang-format writes them"
