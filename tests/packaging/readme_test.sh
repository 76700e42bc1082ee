#!/usr/bin/env bash
# The installed README (packaging/readme.cmake): the repository's, with the
# paths of an installed system. Made from the README here, and from two
# small ones whose marks are wrong.
#
#   readme_test.sh REPOSITORY
set -euo pipefail
REPO=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-readme.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

readme() {
    cmake -DIN="$1" -DOUT="$2" -P "$REPO/packaging/readme.cmake"
}

OUT=$WORK/README.md
readme "$REPO/README.md" "$OUT" || fail "readme.cmake failed on the README"

# Nothing of building or testing from the source tree is left.
for word in 'build/' 'build-run/' 'build-web' './run.sh' './test.sh' 'scripts/' 'HACKING.md' \
    'source tree -->'; do
    if grep -qF -- "$word" "$OUT"; then
        fail "the installed README has $word: $(grep -nF -- "$word" "$OUT")"
    fi
done
# The commands are those of the installed programs, with the installed examples.
grep -q '^    cubic3d-render --picture 3 --size 1024x768 --output bild3.png' "$OUT" ||
    fail "the render tool's example is not cubic3d-render"
grep -q '^    cubic3d-render --pictures /usr/share/doc/cubic3d/examples/deep_band.toml ' "$OUT" ||
    fail "the picture file example is not the installed one"
grep -q '^    cubic3d-render --pictures /usr/share/doc/cubic3d/docs/explored.toml ' "$OUT" ||
    fail "the explored view's example is not the installed one: $(grep -n 'explored.toml' "$OUT")"
# What it keeps of the README is the README's own: the keys and the settings.
for heading in '## Keys' '## Settings' '## Your own pictures'; do
    grep -qx "$heading" "$OUT" || fail "the installed README lacks $heading"
done
# Every relative link leads to what the package installs beside it: docs/
# and examples/.
while read -r link; do
    link=${link%%#*}
    [[ -e $REPO/$link ]] || fail "the installed README links to $link, which does not exist"
    [[ $link == docs/* || $link == examples* ]] ||
        fail "the installed README links to $link, which is not installed"
done < <(grep -oE '\]\([^)]+\)' "$OUT" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:')

# A mark without its other half stops the build.
printf 'a\n<!-- source tree -->\nb\n' >"$WORK/open.md"
printf 'a\n<!-- end source tree -->\nb\n' >"$WORK/close.md"
for bad in open close; do
    if readme "$WORK/$bad.md" "$WORK/$bad.out" 2>/dev/null; then
        fail "readme.cmake took a README with an unpaired mark ($bad)"
    fi
done
# Two marked parts go, and the text between them stays.
printf 'a\n<!-- source tree -->\nb <x>\n<!-- end source tree -->\nc\n<!-- source tree -->\nd\n<!-- end source tree -->\ne\n' \
    >"$WORK/two.md"
readme "$WORK/two.md" "$WORK/two.out"
[[ $(cat "$WORK/two.out") == $'a\nc\ne' ]] || fail "two marked parts gave: $(cat "$WORK/two.out")"
echo "readme test passed"
