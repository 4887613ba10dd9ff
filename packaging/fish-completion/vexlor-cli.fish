# fish completion for vexlor-cli: its options, the number of files at once after -j and --jobs,
# and paths. Paths are folders and AVI or DivX files, the ones a folder walk reports; when none
# of those match, any file, since a file named on the command line is analysed whatever its name.

# Powers of two below the number of cores, then the number itself (the default), in that order.
function __vexlor_cli_jobs
    set -l cores (getconf _NPROCESSORS_ONLN 2>/dev/null)
    string match -qr '^[1-9][0-9]*$' -- "$cores"; or set cores 1
    set -l n 1
    while test $n -lt $cores
        echo $n
        set n (math $n \* 2)
    end
    echo $cores
end

function __vexlor_cli_paths
    # fish's own completion of a path, which knows quoting, ~ and folders (ending in /).
    set -l paths (complete -C "__fish_command_without_completions "(commandline -ct))
    set -l wanted (string match -r -- '^.*(?:/|\.(?i:avi|divx))$' $paths)
    if set -q wanted[1]
        printf '%s\n' $wanted
    else
        printf '%s\n' $paths
    end
end

# Whether the word being completed is an option, rather than a path or an option's value.
function __vexlor_cli_wants_path
    set -l tokens (commandline -poc)
    # After --, every word is a path, a dash in front or not.
    contains -- -- $tokens[2..-1]; and return 0
    switch "$tokens[-1]"
        case -j --jobs
            return 1
    end
    not string match -q -- '-*' (commandline -ct)
end

function __vexlor_cli_format_given
    __fish_seen_argument -l json -l summary -l csv
end

function __vexlor_cli_options_end
    contains -- -- (commandline -poc)
end

# -j while no number of files at once is given, and its value right after it.
function __vexlor_cli_jobs_open
    set -l tokens (commandline -poc)
    contains -- "$tokens[-1]" -j --jobs; and return 0
    not __vexlor_cli_options_end; and not __fish_seen_argument -s j -l jobs
end

complete -c vexlor-cli -f
complete -c vexlor-cli -n '__vexlor_cli_wants_path' -k -a '(__vexlor_cli_paths)'

set -l formats 'not __vexlor_cli_options_end; and not __vexlor_cli_format_given'
complete -c vexlor-cli -n $formats -l json -d 'One JSON object per file (JSON Lines)'
complete -c vexlor-cli -n $formats -l summary -d 'One summary line per file'
complete -c vexlor-cli -n $formats -l csv -d 'A header line, then one row per file'
complete -c vexlor-cli -n 'not __vexlor_cli_options_end; and not __fish_seen_argument -l deep' \
    -l deep -d 'Also read a few small pieces past the first 12489 bytes'
complete -c vexlor-cli -n 'not __vexlor_cli_options_end; and not __fish_seen_argument -l pitfalls' \
    -l pitfalls -d 'List only the files that may not play'
complete -c vexlor-cli -n __vexlor_cli_jobs_open -s j -l jobs -x -k -a '(__vexlor_cli_jobs)' -d 'Analyse on N threads'
# Help and the version are the whole command.
complete -c vexlor-cli -n '__fish_is_first_arg' -l help -d 'Show the help'
complete -c vexlor-cli -n '__fish_is_first_arg' -l version -d 'Show the version'
