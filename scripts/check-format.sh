#!/usr/bin/env bash
# Fails when a C++ file changed since the tree was last formatted as a whole
# (the last commit in .git-blame-ignore-revs) is not as clang-format writes it.
# Without that commit in the history (a shallow clone), every file is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
base=$(grep -Eo '^[0-9a-f]{40}' .git-blame-ignore-revs 2>/dev/null | tail -1 || true)
if [ -n "$base" ] && git cat-file -e "$base^{commit}" 2>/dev/null; then
  mapfile -t files < <({ git diff --name-only "$base" -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
present=()
for f in "${files[@]}"; do [ -f "$f" ] && present+=("$f"); done
[ ${#present[@]} -eq 0 ] && exit 0
clang-format --dry-run -Werror "${present[@]}"
