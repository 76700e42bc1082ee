#!/usr/bin/env bash
# Every setting of the page's address (index.html?NAME, as the page reads
# it with query.get or query.has) is in the README's part on the browser.
#
#   page_query_test.sh REPOSITORY
set -euo pipefail
REPO=$(realpath "$1")
PAGE=$REPO/src/platform/web/index.html
mapfile -t names < <(grep -oE 'query\.(get|has)\("[a-z_]+"\)' "$PAGE" | sed -E 's/.*\("([a-z_]+)"\)/\1/' |
    sort -u)
((${#names[@]} > 0)) || {
    echo "FAIL: no setting found in $PAGE" >&2
    exit 1
}
browser=$(sed -n '/^## In the browser/,/^## /p' "$REPO/README.md")
missing=()
for n in "${names[@]}"; do
    grep -qE "[?&]$n([=&\`]|$)" <<<"$browser" || missing+=("$n")
done
if ((${#missing[@]})); then
    echo "FAIL: the README's part on the browser does not name ?${missing[*]}" >&2
    exit 1
fi
echo "page query test passed: ${names[*]}"
