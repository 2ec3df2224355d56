# bash completion for glyphweave-cli: its options, the formats, and picture files.
_glyphweave_cli() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -o|--output)
      if declare -F _filedir >/dev/null; then _filedir; else COMPREPLY=($(compgen -f -- "$cur")); fi
      return ;;
    -f|--format)
      COMPREPLY=($(compgen -W 'text cp1252 ansi html png svg' -- "$cur"))
      return ;;
    --match)
      COMPREPLY=($(compgen -W 'tone shape' -- "$cur"))
      return ;;
    --font)
      # The installed fixed-pitch families, each as one word for the shell.
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(fc-list :spacing=mono family 2>/dev/null | cut -d, -f1 | sort -u)" -- "$cur"))
      COMPREPLY=("${COMPREPLY[@]// /\\ }")
      return ;;
    --coverage)
      COMPREPLY=($(compgen -W 'design grey' -- "$cur"))
      return ;;
    --cell-aspect)
      COMPREPLY=($(compgen -W 'font' -- "$cur"))
      return ;;  # or a number of the user's own
    --width|--height|--hshrink|--vshrink|--contrast|--chars|--seed|--threads|--font-size|--scale)
      return ;;  # a value of the user's own
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-o --output -f --format --width --height --cell-aspect --hshrink --vshrink
                              --contrast --invert --no-autorotate --coverage --dither --chars --font --font-size
                              --match --seed --threads --scale --table -q --quiet -h --help --version -' -- "$cur"))
    return
  fi
  if declare -F _filedir >/dev/null; then
    _filedir '@(bmp|BMP|jpg|JPG|jpeg|JPEG|png|PNG|webp|WEBP)'
  else
    local extglob
    extglob=$(shopt -p extglob)
    shopt -s extglob
    COMPREPLY=($(compgen -f -X '!*.@(bmp|BMP|jpg|JPG|jpeg|JPEG|png|PNG|webp|WEBP)' -- "$cur") $(compgen -d -- "$cur"))
    $extglob
  fi
}
complete -F _glyphweave_cli glyphweave-cli
