# SPDX-License-Identifier: MIT
# bash completion for mervane-convert                      -*- shell-script -*-

# Prints the words of the list $1 that begin with $2, one a line.
_mervane_convert_words()
{
    local IFS=$' \t\n'
    compgen -W "$1" -- "$2"
}

_mervane_convert()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # One completion a line: file and font names may hold spaces.
    local IFS=$'\n'

    case $prev in
        --format)
            COMPREPLY=($(_mervane_convert_words "gif jpg png bmp emf webp avif" "$cur"))
            return ;;
        --rotate)
            COMPREPLY=($(_mervane_convert_words "left right" "$cur"))
            return ;;
        --contrast)
            COMPREPLY=($(_mervane_convert_words "+ -" "$cur"))
            return ;;
        --frame)
            COMPREPLY=($(_mervane_convert_words "plain top bottom" "$cur"))
            return ;;
        --look)
            COMPREPLY=($(_mervane_convert_words "normal raised sunken" "$cur"))
            return ;;
        --style)
            # A list separated by commas: the word after the last comma.
            local before=
            [[ $cur == *,* ]] && before=${cur%,*},
            COMPREPLY=($(_mervane_convert_words "bold italic underline strikeout none" "${cur##*,}"))
            COMPREPLY=("${COMPREPLY[@]/#/$before}")
            return ;;
        --font)
            # Font families, with their spaces escaped.
            local typed=${cur//\\/} family
            typed=${typed#[\"\']}
            COMPREPLY=()
            while read -r family; do
                [[ $family == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$family")")
            done < <(fc-list : family 2>/dev/null | cut -d, -f1 | sort -u)
            return ;;
        -o | --base)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --watermark | --files-from | --report)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        -j | --shard | --quality | --max-size | --resize | --resize-width | --resize-height | --frame-width | --band | --frame-colour | --border-colour | \
        --size | --colour | --color | --at | --percent | --mark-size | --crop | --text | --text-watermark)
            # A number, a colour, a place or a text: nothing to offer.
            COMPREPLY=()
            return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(_mervane_convert_words "--help --version -o --base --overwrite --in-place-numbered --format -j
            --skip-existing --files-from --shard --report --allow-damaged
            --quality --max-size --strip --keep-gps
            --resize --resize-width --resize-height --rotate --sharpen --contrast --crop
            --frame --frame-width --band --frame-colour --border-colour
            --text --text-watermark --watermark --font --size --colour --style --look --text-frame
            --at --percent --mark-size" "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _mervane_convert mervane-convert
