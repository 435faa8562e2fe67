#!/bin/bash
# Counts the includes between the eight game folders, by pair ("N from -> to"), and the total: the map of which
# subsystem reaches which. Usage: scripts/game-includes.sh [repository folder]
cd "${1:-$(dirname "$0")/..}" || exit 1
folders=(core striker rules opponent online presentation menus adverts)
for from in "${folders[@]}"; do
    find "$from" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -print0 |
        xargs -0 grep -ohE '^#include "[a-z_]+/' | sed -E 's/^#include "//; s#/$##' |
        while read -r to; do
            [[ $to != "$from" && " ${folders[*]} " == *" $to "* ]] && echo "$from -> $to"
        done
done | sort | uniq -c | awk '{print} {n += $1} END {print n, "in all"}'
