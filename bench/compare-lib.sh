# Shared by bench/compare-text and bench/compare-images: times peers and tavrik-batch side by
# side over a fresh copy of some corpus files, one hyperfine call per round.
#
# The caller sets: scratch (a scratch folder), orig (the files to copy for every run), runs
# (rounds), batch (tavrik-batch, shell-quoted), jobs_list (the --jobs values to run).

# task NAME PEER-LABEL PEER-COMMAND ... -- TAVRIK-ARGUMENTS
# Prints each median and tavrik-batch's ratio to the faster peer.
task() {
    local name=$1 csv=$scratch/$1.csv
    shift
    local -a commands=()
    while [ "$1" != -- ]; do
        commands+=(-n "$1" "cd $scratch/work && $2")
        shift 2
    done
    shift
    for jobs in $jobs_list; do
        commands+=(-n "tavrik-batch --jobs $jobs" "cd $scratch/work && $batch --quiet --jobs $jobs $1")
    done
    echo "=== $name"
    # One run of every command per round, so that a busy spell on a shared machine falls on
    # all of them alike; the median over the rounds is taken.
    : >"$csv"
    for ((round = 0; round < runs; round++)); do
        hyperfine --style none --shell=bash --runs 1 --export-csv "$csv.round" \
            --prepare "rm -rf $scratch/work && cp -a $orig $scratch/work" \
            "${commands[@]}" >/dev/null 2>&1
        tail -n +2 "$csv.round" >>"$csv"
    done
    # CSV: command,mean,...; the label is the command column.
    awk -F, '{ if (!($1 in n)) order[++count] = $1; times[$1, ++n[$1]] = $2 }
        END {
            for (c = 1; c <= count; c++) {
                name = order[c]; k = n[name]
                for (i = 1; i <= k; i++) v[i] = times[name, i]
                for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
                median[name] = k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
                if (name !~ /^tavrik/ && (best == "" || median[name] < best)) best = median[name]
            }
            for (c = 1; c <= count; c++) {
                name = order[c]
                printf "  %-36s %7.3f s%s\n", name, median[name],
                    (name ~ /^tavrik/ ? sprintf("   %.2fx the faster peer", best / median[name]) : "")
            }
        }' "$csv"
}
