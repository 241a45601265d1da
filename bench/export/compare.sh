#!/usr/bin/env bash
# Compares the exports of two builds byte for byte: every text format (CSV, TXT, HTML, XML,
# RTF; XLSX by its unzipped members) in several listing configurations, on a tree of the
# benchmark trees and on a small tree of odd names (bytes that are not UTF-8, separators,
# quotes, line breaks in names) made here.
#   bench/export/compare.sh OLD_LISTWRIGHT NEW_LISTWRIGHT [TREE]
# TREE defaults to /tmp/lw-bench/medium (bench/walk/run.sh makes it). Prints one line per
# case; the exit status is 1 when any output differs. ONLY=REGEX picks cases by label,
# FORMATS="efCSV efTXT" the formats; a differing pair is kept as /tmp/cmp-LABEL-{old,new}.EXT.
set -uo pipefail
old=$1 new=$2
tree=${3:-/tmp/lw-bench/medium}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The small tree of odd names.
odd=$work/odd
mkdir -p "$odd/sub a/tief" "$odd/$(printf 'ordner\xff')" "$odd/ü-ordner"
for name in plain.txt 'a;b.csv' 'quote"d.txt' "$(printf 'bad\xe4name.txt')" "$(printf 'cr\r\nlf.txt')" \
            'ümlaut.txt' "$(printf 'emoji\xf0\x9f\x98\x80.txt')" "$(printf 'trunc\xe2\x82.txt')" \
            ' leading blank' '<tag>&amp.html' '{rtf}\back.rtf' "$(printf 'tab\there')"; do
  printf 'x%.0s' $(seq 1 $(( ${#name} + 3 ))) >"$odd/$name"
  printf 'yy' >"$odd/sub a/$name"
done
printf 'z' >"$odd/$(printf 'ordner\xff')/$(printf 'inner\xfe.txt')"
printf 'z' >"$odd/ü-ordner/datei.txt"
: >"$odd/sub a/tief/leer"
for i in $(seq 1 300); do printf '%d' "$i" >"$odd/sub a/tief/f$i.dat"; done
touch -d '2021-03-04 05:06:07' "$odd"/* "$odd"/*/* "$odd"/*/*/* 2>/dev/null

base_fields=fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,
wide_fields=fstCounter,fstDirAndFileNameReal,fstFileNameExtReal,fstDirReal,fstFileSizeBytes,fstFileSizeBiggestUnit,fstFileModifyDate,fstFileModifyTime,fstFileAttrib,fstFileExt,
odd_fields=fstFileNameExtReal,fstFileNameExtDisplay,fstDirAndFileNameReal,fstDirAndFileNameDisplay,fstDirReal,fstFileNameNoExtReal,fstFileSizeBytes,fstFileExt,

# settings LAYOUT_KEYS PROFILE_KEYS FORMAT
settings() {
  mkdir -p "$work/config/Veltrum/Listwright"
  {
    printf '%s\r\n' '[Template0]'
    tr ' ' '\n' <<<"$1" | sed 's/$/\r/'
    printf '%s\r\n' '' '[ExportProfile]' 'MaxID=1' '' '[ExportProfile1]' 'Name=T' "ExpFormat=$3" \
      'OpenAfterExport=0' 'OverwritePrompt=0'
    [[ -n $2 ]] && tr ' ' '\n' <<<"$2" | sed 's/$/\r/'
    printf '\r\n'
  } >"$work/config/Veltrum/Listwright/Settings.ini"
}
run() {  # run BINARY TREE OUT
  XDG_CONFIG_HOME=$work/config "$1" "Dir=$2" SubDirs=-1 ExportTemplate=T "ExportFileName=$3" >/dev/null 2>&1
}
ext() { case $1 in efCSV) echo csv;; efTXT) echo txt;; efHTML) echo html;; efXML) echo xml;; efRTF) echo rtf;; efExcel) echo xlsx;; esac; }
same() {  # same A B FORMAT
  if [[ $3 == efExcel ]]; then
    rm -rf "$work/ua" "$work/ub"; mkdir -p "$work/ua" "$work/ub"
    (cd "$work/ua" && unzip -qo "$1") && (cd "$work/ub" && unzip -qo "$2") && diff -rq "$work/ua" "$work/ub" >/dev/null
  else
    cmp -s "$1" "$2"
  fi
}

status=0
while IFS='|' read -r label tr layout profile; do
  label=${label// /} tr=${tr// /}; layout=$(echo $layout); profile=$(echo $profile)
  [[ -z $label || $label == \#* ]] && continue
  [[ -n ${ONLY:-} && ! $label =~ $ONLY ]] && continue
  [[ $tr == odd ]] && dir=$odd || dir=$tree
  layout=${layout//@base/$base_fields}; layout=${layout//@wide/$wide_fields}; layout=${layout//@odd/$odd_fields}
  [[ $profile == - ]] && profile=
  for format in ${FORMATS:-efCSV efTXT efHTML efXML efRTF efExcel}; do
    e=$(ext $format)
    settings "$layout" "$profile" "$format"
    run "$old" "$dir" "$work/a.$e"; ra=$?
    run "$new" "$dir" "$work/b.$e"; rb=$?
    if [[ $ra != "$rb" ]]; then verdict="DIFFERENT status $ra/$rb"; status=1
    elif [[ ! -f $work/a.$e ]]; then verdict="no output (status $ra)"
    elif same "$work/a.$e" "$work/b.$e" "$format"; then verdict=identical
    else verdict=DIFFERENT; status=1; cp "$work/a.$e" "/tmp/cmp-$label-old.$e"; cp "$work/b.$e" "/tmp/cmp-$label-new.$e"
    fi
    printf '  %-14s %-5s %-10s %s bytes\n' "$label" "$e" "$verdict" "$(stat -c %s "$work/b.$e" 2>/dev/null)"
    rm -f "$work/a.$e" "$work/b.$e"
  done
done <<'LIST'
# label      | tree   | Template0 keys (blank-separated)                                                   | export profile keys
unsorted     | medium | Fields=@base SortField=fstNone GroupHeader=0 FooterFileCount=0 FooterFileSize=0     | -
by-path      | medium | Fields=@base SortField=fstDirAndFileNameReal GroupHeader=0 FooterFileCount=0 FooterFileSize=0 | -
counter-odd  | medium | Fields=@wide SortField=fstFileSizeBytes GroupHeader=0 FooterFileCount=0 FooterFileSize=0 | UseLinesOdd=1 CsvEncoding=ANSI
footers      | medium | Fields=@base SortField=fstNone GroupHeader=0 FooterFileCount=1 FooterFileSize=1     | UseLinesOdd=1
grouped      | medium | Fields=@base SortField=fstDirAndFileNameReal GroupHeader=1 FooterFileCount=1 FooterFileSize=1 | UseLinesOdd=1
grouped-cols | medium | Fields=@base SortField=fstFileNameExtReal GroupHeader=1 HeaderFooterCSVwithCols=1 FooterFileCount=1 FooterFileSize=0 | -
links        | medium | Fields=@wide SortField=fstNone GroupHeader=0 FooterFileCount=0 FooterFileSize=1     | CreateLinks1=1 CreateLinks2=1
odd-unsorted | odd    | Fields=@odd SortField=fstNone GroupHeader=0 FooterFileCount=1 FooterFileSize=1      | CsvEncoding=UTF8woBOM
odd-grouped  | odd    | Fields=@odd SortField=fstDirAndFileNameReal GroupHeader=1 HeaderFooterCSVwithCols=1 | UseLinesOdd=1 CreateLinks1=1
odd-ansi     | odd    | Fields=@odd SortField=fstFileNameExtReal GroupHeader=0 FooterFileCount=0           | CsvEncoding=ANSI CsvReplaceLB=0 TxtBlankBetweenCols=0
odd-links    | odd    | Fields=@odd SortField=fstNone GroupHeader=0                                         | CreateLinks1=1 CreateLinks2=1 UseLinesOdd=1
LIST
exit $status
