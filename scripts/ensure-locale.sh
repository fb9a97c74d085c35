#!/usr/bin/env bash
# Generates a locale (such as ru_RU.UTF-8) when the system does not have it yet.
set -euo pipefail
name=$1
normalized=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
if locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normalized"; then
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" localedef -i "${name%%.*}" -f "${name#*.}" "$name"
