#!/usr/bin/env bash
# The cost of --text. First, paired with glibc's iconv on the same text: the
# export of Russian, Greek and Polish UTF-8 into code pages 866, 737 and 852
# (-t --export) against `iconv -f UTF-8 -t CPnnn//TRANSLIT`, and a headless
# roll of the text (-t) against the roll of the file the export wrote; each
# pair run in turn RUNS times (3 by default), the medians and their ratio
# printed with the peak memory. Then how soon a text file starts rolling
# against a small one. With REFERENCE set to another build of quorla (one
# from before a change, say), each pair is run for it too in the same run,
# its lines marked "ref".
# Usage: [REFERENCE=QUORLA] bench/text_bench.sh [QUORLA] [SIZE-MB]...   (sizes 100 and 1024 by default)
set -euo pipefail
quorla=$(realpath "${1:-build/quorla}")
shift || true
sizes=("${@:-100 1024}")
read -r -a sizes <<<"${sizes[*]}"
runs=${RUNS:-3}
reference=${REFERENCE:+$(realpath "$REFERENCE")}
work=$(mktemp -d)
trap 'exec 3>&- 4<&-; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT

# A few paragraphs of each language, with a tab, dashes, quotation marks and a
# long line to wrap; repeated whole to the size asked.
ru='Над городом стоял тихий осенний вечер. Фонари на набережной зажигались один за другим, и в тёмной воде реки дрожали их жёлтые отражения. Старый смотритель маяка медленно поднимался по винтовой лестнице, считая ступени, как делал это уже сорок лет.
— Сегодня будет туман, — сказал он сам себе, — и корабли пойдут осторожно.
	«Дедушка, а ты когда-нибудь уезжал отсюда?» Однажды, в 1962 году, я был в Ленинграде.
Ночь прошла спокойно. Утром туман рассеялся, и в гавань вошло небольшое судно с грузом рыбы, соли и писем.
'
el='Πάνω από την πόλη απλωνόταν ένα ήσυχο φθινοπωρινό βράδυ. Τα φανάρια στην προκυμαία άναβαν ένα ένα, και στο σκοτεινό νερό του λιμανιού έτρεμαν οι κίτρινες αντανακλάσεις τους. Ο γέρος φαροφύλακας ανέβαινε αργά τη στριφογυριστή σκάλα, μετρώντας τα σκαλιά.
— Απόψε θα έχει ομίχλη, είπε στον εαυτό του, και τα καράβια θα πηγαίνουν προσεκτικά.
	«Παππού, έφυγες ποτέ από εδώ;» Μια φορά, το 1962, ήμουν στην Αθήνα.
Η νύχτα πέρασε ήσυχα. Το πρωί η ομίχλη διαλύθηκε και στο λιμάνι μπήκε ένα μικρό πλοίο με φορτίο ψάρια, αλάτι και γράμματα.
'
pl='Nad miastem zapadał cichy jesienny wieczór. Latarnie na bulwarze zapalały się jedna po drugiej, a w ciemnej wodzie rzeki drżały ich żółte odbicia. Stary latarnik powoli wspinał się po krętych schodach, licząc stopnie, jak robił to już od czterdziestu lat.
— Dziś będzie mgła — powiedział do siebie — i statki popłyną ostrożnie.
	„Dziadku, czy wyjeżdżałeś kiedyś stąd?” Raz, w 1962 roku, byłem w Gdańsku.
Noc minęła spokojnie. Rano mgła się rozwiała i do portu wpłynął niewielki statek z ładunkiem ryb, soli i listów.
'

# Writes the text given, repeated whole, until the file holds about size_mb MB.
make_text() {
	local text=$1 size_mb=$2 file=$3
	printf '%s' "$text" >"$file"
	while (($(stat -c %s "$file") < size_mb * 1048576 / 2)); do
		cat "$file" "$file" >"$file.2"
		mv "$file.2" "$file"
	done
	local piece
	piece=$(printf '%s' "$text" | wc -c)
	cat "$file" "$file" | head -c "$((size_mb * 1048576 / piece * piece))" >"$file.2" || true
	mv "$file.2" "$file"
}

# Runs a command under time: its seconds and peak memory in KB, on one line.
timed() {
	/usr/bin/time -f '%e %M' -o "$work/time" "$@" </dev/null >/dev/null 2>"$work/said"
	# The word each export ends with would break up the table.
	grep -v '^quorla: wrote ' "$work/said" >&2 || true
	cat "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs two commands in turn, runs times each; prints their medians, the peak
# memory and the ratio of the first to the second.
pair() {
	local label=$1 first=$2 second=$3
	: >"$work/a"
	: >"$work/b"
	for ((i = 0; i < runs; i++)); do
		eval "timed $first" >>"$work/a"
		eval "timed $second" >>"$work/b"
	done
	local a b a_peak b_peak
	a=$(cut -d' ' -f1 "$work/a" | median)
	b=$(cut -d' ' -f1 "$work/b" | median)
	a_peak=$(cut -d' ' -f2 "$work/a" | sort -n | tail -1)
	b_peak=$(cut -d' ' -f2 "$work/b" | sort -n | tail -1)
	printf '%-34s %7.2f s %7d KB   %7.2f s %7d KB   ratio %5.2f\n' "$label" "$a" "$a_peak" "$b" "$b_peak" \
		"$(awk -v a="$a" -v b="$b" 'BEGIN { print a / (b > 0 ? b : 0.01) }')"
}

echo "quorla: $quorla; medians of $runs interleaved runs"
printf '%-34s %-22s   %-22s\n' "" "quorla" "iconv, or the export's roll"
for size_mb in "${sizes[@]}"; do
	for language in ru:866 el:737 pl:852; do
		name=${language%%:*}
		page=${language##*:}
		text="$work/$name.txt"
		make_text "${!name}" "$size_mb" "$text"
		"$quorla" --text --codepage="$page" --export="$work/$name.doc" "$text" 2>/dev/null
		for program in "$quorla" ${reference:+"$reference"}; do
			mark=$([ "$program" = "$quorla" ] && echo "" || echo "ref ")
			pair "$mark$name $size_mb MB -t --export / iconv" \
				"\"$program\" --text --codepage=$page --export=\"\$work/out.doc\" \"\$text\"" \
				"iconv -f UTF-8 -t CP$page//TRANSLIT -o \"\$work/out.iconv\" \"\$text\""
			pair "$mark$name $size_mb MB -t roll / its export's" \
				"\"$program\" --display=none --text --codepage=$page \"\$text\"" \
				"\"$program\" --display=none --raw \"\$work/$name.doc\""
		done
		rm -f "$text" "$work/$name.doc" "$work/out.doc" "$work/out.iconv"
	done
done

now() { date +%s.%N; }

# Seconds from the start until the reader stops at its first key point (frame 16,
# where a space pauses it and the trace is written out), and the peak memory then.
first_key_point() {
	local file=$1 options=$2
	rm -f "$work/keys" "$work/trace"
	mkfifo "$work/keys" "$work/trace"
	exec 3<>"$work/keys"
	printf ' ' >&3
	local start pid end
	start=$(now)
	"$quorla" --display=none --trace="$work/trace" $options "$file" <&3 &
	pid=$!
	exec 4<"$work/trace"
	until grep -q ' key 20$' <&4; do :; done
	end=$(now)
	local peak
	peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
	kill "$pid"
	wait "$pid" 2>/dev/null || true
	exec 3>&- 4<&-
	printf '%-34s first key point %6.1f ms, peak memory %6d KB\n' "$(basename "$file") $options" \
		"$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) * 1000 }')" "$peak"
}

printf '%s' "$ru" >"$work/small.txt"
make_text "$ru" "${sizes[-1]}" "$work/big.txt"
for file in small.txt big.txt; do
	first_key_point "$work/$file" --text
done
