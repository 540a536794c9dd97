# Writes the files that describe tavrik-batch's operations and options, from the operation table
# as the built program lists it (`tavrik-batch --list`) and from the option table as
# tavrik-batch-docs prints it, so they never fall behind the tables:
#   COMPLETION_OUT  the bash completion (operations, their keys, options and files)
#   MAN_OUT         the manual page, MAN_IN with @OPERATIONS@ and @OPTIONS@ filled in
# Run with cmake -DBATCH=... -DOPTION_DOCS=... -DCOMPLETION_OUT=... -DMAN_IN=... -DMAN_OUT=...
#   -DVERSION=... -P

execute_process(COMMAND ${BATCH} --list OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR listing STREQUAL "")
  message(FATAL_ERROR "${BATCH} --list failed (${status})")
endif()

# One entry per operation: name, mode, title and keys, read from lines such as
#   remove-tag  [Websites] Remove Tag
#       keys: TAG
set(names)
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z0-9-]+)  \\[([A-Za-z]+)\\] (.*)$")
    set(name ${CMAKE_MATCH_1})
    list(APPEND names ${name})
    set(mode_${name} "${CMAKE_MATCH_2}")
    set(title_${name} "${CMAKE_MATCH_3}")
    set(keys_${name})
  elseif(line MATCHES "^    keys: (.*)$" AND name)
    string(REPLACE " " ";" keys_${name} "${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "Unexpected line in ${BATCH} --list: ${line}")
  endif()
endforeach()
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "${BATCH} --list named no operation")
endif()

# The option table's parts: roff entries, every spelling, the options taking a value or a path.
foreach(part roff words values paths)
  execute_process(COMMAND ${OPTION_DOCS} ${part} OUTPUT_VARIABLE option_${part} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR option_${part} STREQUAL "")
    message(FATAL_ERROR "${OPTION_DOCS} ${part} failed (${status})")
  endif()
endforeach()

# ---------------------------------------------------------------- bash completion
list(JOIN names " " all_names)
set(key_cases "")
foreach(name IN LISTS names)
  list(JOIN keys_${name} " " keys)
  string(APPEND key_cases "        ${name}) echo \"${keys}\" ;;\n")
endforeach()

file(WRITE ${COMPLETION_OUT} "# bash completion for tavrik-batch ${VERSION}
# Made by the build from the operation table; do not edit.

# The keys an operation takes.
_tavrik_batch_keys() {
    case \"$1\" in
${key_cases}    esac
}

_tavrik_batch() {
    local line=\${COMP_LINE:0:COMP_POINT}
    # The argument being completed, whole, and the part of it that readline replaces (it may
    # start after the \"=\" of KEY=VALUE).
    local token=\${line##*[[:space:]]}
    local cur=\${COMP_WORDS[COMP_CWORD]}
    [[ \$token == *\"\$cur\" ]] || cur=\$token
    local lead=\${token:0:\${#token}-\${#cur}}
    local -a words candidates=()
    read -ra words <<<\"\${line:0:\${#line}-\${#token}}\"

    # The words before the one being completed: options (anywhere before \"--\") and their
    # values, the operation, its keys and files.
    local operation=\"\" expect=\"\" ended=\"\" i
    for ((i = 1; i < \${#words[@]}; i++)); do
        local w=\${words[i]}
        if [[ -n \$expect ]]; then
            expect=\"\"
        elif [[ -n \$ended ]]; then
            :
        else
            case \$w in
                --) [[ -n \$operation ]] && ended=1 ;;
                ${option_values}) expect=value ;;
                -*) ;;
                *) [[ -z \$operation ]] && operation=\$w ;;
            esac
        fi
    done
    local previous=\${words[\${#words[@]}-1]}
    # The option whose value is being completed.
    local option=\"\"
    [[ -n \$expect ]] && option=\$previous

    if [[ -n \$option ]]; then
        case \$option in
            ${option_paths}) mapfile -t candidates < <(compgen -f -- \"\$token\") ;;
            --line-ends) mapfile -t candidates < <(compgen -W \"crlf keep\" -- \"\$token\") ;;
        esac
    elif [[ -z \$ended && \$token == -* ]]; then
        mapfile -t candidates < <(compgen -W \"${option_words}\" -- \"\$token\")
    elif [[ -z \$operation ]]; then
        mapfile -t candidates < <(compgen -W \"${all_names} help undo\" -- \"\$token\")
    elif [[ \$operation == help ]]; then
        [[ \$previous == help ]] &&
            mapfile -t candidates < <(compgen -W \"${all_names}\" -- \"\$token\")
    elif [[ \$operation == undo || -n \$ended ]]; then
        mapfile -t candidates < <(compgen -f -- \"\$token\")
    elif [[ \$token == *@=* ]]; then
        # KEY@=PATH: the value is a file name.
        local key=\${token%%@=*}
        mapfile -t candidates < <(compgen -f -- \"\${token#*@=}\")
        candidates=(\"\${candidates[@]/#/\$key@=}\")
    elif [[ \$token != *=* ]]; then
        local keys
        keys=\$(_tavrik_batch_keys \"\$operation\")
        if [[ \$token =~ ^[A-Z_] ]]; then
            mapfile -t candidates < <(compgen -W \"\$keys\" -S = -- \"\$token\")
            # KEY= is not a file name: no quoting of the \"=\", no space after it.
            [[ \${#candidates[@]} -gt 0 ]] && compopt -o nospace +o filenames 2>/dev/null
        fi
        [[ \${#candidates[@]} -eq 0 ]] && mapfile -t candidates < <(compgen -f -- \"\$token\")
    fi
    # Readline replaces only the part after the last word break.
    COMPREPLY=(\"\${candidates[@]#\"\$lead\"}\")
}
complete -o filenames -o bashdefault -F _tavrik_batch tavrik-batch
")

# ---------------------------------------------------------------- manual page
# roff: a backslash is written \e, a hyphen in a name \-; \% keeps a key from being hyphenated.
set(operations "")
foreach(name IN LISTS names)
  string(REPLACE "\\" "\\e" title "${title_${name}}")
  string(REPLACE "-" "\\-" roff_name "${name}")
  string(APPEND operations ".TP\n.B ${roff_name}\n${title} (${mode_${name}} mode).\n")
  if(keys_${name})
    list(JOIN keys_${name} ", \\%" keys)
    string(APPEND operations "Keys: \\%${keys}.\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" OPERATIONS "${operations}")
string(REGEX REPLACE "\n$" "" OPTIONS "${option_roff}")
configure_file(${MAN_IN} ${MAN_OUT} @ONLY)
