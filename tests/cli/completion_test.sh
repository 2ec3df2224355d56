#!/usr/bin/env bash
# The bash completion offers each option's own words after it: sourced, asked as bash asks it.
set -u
source "$1"
fails=0
expect() {  # expect WORDS... -- REPLY: completing the last word after WORDS gives REPLY
  local words=() reply
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  _glyphweave_cli
  reply="${COMPREPLY[*]}"
  if [ "$reply" != "$*" ]; then
    echo "completing '${words[*]}': got '$reply', wanted '$*'" >&2
    fails=1
  fi
}
expect glyphweave-cli --coverage "" -- grey design
expect glyphweave-cli --coverage g -- grey
expect glyphweave-cli --cell-aspect "" -- font
expect glyphweave-cli --match "" -- tone shape
# --option=value, split at '=' as bash splits it.
expect glyphweave-cli --coverage = -- grey design
expect glyphweave-cli --match = sh -- shape
expect glyphweave-cli -f s -- svg
expect glyphweave-cli --width "" --
expect glyphweave-cli --q -- --quiet
expect glyphweave-cli -q -- -q
exit $fails
