#!/bin/bash
# Fails when an #include under src/ runs upward between the layers:
#   app -> scene -> envmap, raycast, camera -> geometry -> textures -> core, images -> platform -> fixed_gl
# A folder may include itself and anything below it; folders that stand side
# by side (envmap, raycast and camera; core and images) include neither each
# other nor anything above them.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
    case "$1" in
    app) echo 6 ;; scene) echo 5 ;; envmap | raycast | camera) echo 4 ;; geometry) echo 3 ;;
    textures) echo 2 ;; core | images) echo 1 ;; platform) echo 0 ;; fixed_gl) echo -1 ;; *) echo "" ;;
    esac
}

status=0
while IFS=: read -r file line text; do
    from=$(echo "$file" | cut -d/ -f2)
    to=$(echo "$text" | sed -E 's/.*#include +"([^/"]+)\/.*/\1/')
    [ "$from" = "$to" ] && continue
    from_rank=$(rank "$from")
    to_rank=$(rank "$to")
    if [ -z "$from_rank" ] || [ -z "$to_rank" ]; then
        echo "check-layers: $file:$line: folder not in the layer order: $text" >&2
        status=1
    elif [ "$to_rank" -ge "$from_rank" ]; then
        echo "check-layers: $file:$line: $from may not include $to: $text" >&2
        status=1
    fi
done < <(grep -rnE '^#include +"[^/"]+/' src --include='*.cpp' --include='*.h' || true)
[ $status -eq 0 ] && echo "check-layers: every include under src/ points down"
exit $status
