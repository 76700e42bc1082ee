#!/usr/bin/env bash
# Fails when an #include between folders of src/ goes against the layers:
# a folder may include its own headers and those of the layers below it,
# never one above it or beside it. Static libraries tolerate cycles, so the
# build alone does not catch a wrong include.
set -euo pipefail
cd "$(dirname "$0")/.."

# Layers from the bottom; folders on one line are beside each other.
layer_of() {
    case "$1" in
        common) echo 0 ;;
        platform) echo 10 ;;
        platform/png | platform/gif) echo 11 ;;
        platform/headless | platform/sdl | platform/web) echo 12 ;;
        platform/font) echo 12 ;;
        params | keywait) echo 20 ;;
        stopwatch) echo 30 ;;
        volume) echo 35 ;;
        render/fast) echo 38 ;;
        render) echo 40 ;;
        app) echo 50 ;;
        testing) echo 60 ;;
        *) echo "" ;;
    esac
}

status=0
while IFS= read -r file; do
    from=$(dirname "${file#src/}")
    from_layer=$(layer_of "$from")
    if [[ -z "$from_layer" ]]; then
        echo "$file: folder $from has no layer in scripts/check_includes.sh"
        status=1
        continue
    fi
    while IFS= read -r hit; do
        line=${hit%%:*}
        target=$(sed -E 's/^[0-9]+:#include "([^"]+)".*/\1/' <<<"$hit")
        to=$(dirname "$target")
        [[ "$to" == "." ]] && continue
        to_layer=$(layer_of "$to")
        [[ -z "$to_layer" ]] && continue  # generated or outside src/
        [[ "$from" == "$to" ]] && continue
        if ((to_layer >= from_layer)); then
            echo "$file:$line: includes $target: $to is not below $from"
            status=1
        fi
    done < <(grep -nE '^#include "' "$file" || true)
done < <(find src -name '*.h' -o -name '*.cpp' | sort)
exit $status
