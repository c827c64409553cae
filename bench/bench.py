"""The benchmark itself; bench/run builds what it times and calls it.

Each row is a set of commands over the same inputs: twinlace-cli (and, with
--against, another build of it), `cat` of the same bytes (the floor: read and
written once, inside the kernel), `dd` (read into memory and written), the
same run with --md5, and the outside reference (sox, or for a split the faster
of sox and ffmpeg). The commands of a row run in rotating order, round after
round, so that a busy spell of a shared machine falls on all of them alike;
each command's median wall time is reported with its spread (lowest to
highest), with its median CPU time (user + system, the command's processes
together) and its peak memory.
"""

import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def load():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def run_once(command, prepare, peak_file):
    """Wall seconds, CPU seconds and peak KiB of one run of a shell command."""
    subprocess.run(prepare, shell=True, check=True)
    start = time.perf_counter()
    # GNU time tells the peak: a child forked from this process would count
    # this process's own memory as its peak.
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file, "bash", "-c", command])
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench: failed ({os.waitstatus_to_exitcode(status)}): {command}")
    with open(peak_file) as file:
        peak = int(file.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak


def measure_row(commands, prepare, runs, peak_file, warmups=1):
    """commands: {name: shell command}. Rounds in rotating order."""
    names = list(commands)
    times = {name: [] for name in names}
    for round_ in range(warmups + runs):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            result = run_once(commands[name], prepare, peak_file)
            if round_ >= warmups:
                times[name].append(result)
    summary = {}
    for name, results in times.items():
        walls = [r[0] for r in results]
        summary[name] = {"wall_s": statistics.median(walls), "wall_min_s": min(walls), "wall_max_s": max(walls),
                         "cpu_s": statistics.median(r[1] for r in results), "peak_kib": max(r[2] for r in results)}
    return summary


def sox_tones(path, channels, seconds, options, first=0):
    """A WAV file of `channels` sine tones, each of its own pitch."""
    tones = []
    for channel in range(first, first + channels):
        tones += ["sine", str(410 + 110 * channel)]
    subprocess.run(["sox", "-D", "-V1", "-n", "-r", "48000", *options, "-c", str(channels), path, "synth", str(seconds),
                    *tones], check=True)


def mono_wave(samples):
    """An 8 kHz 16-bit mono WAV file of these samples."""
    return (b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" + struct.pack("<I", len(samples)) + samples)


def write_pair_tree(root, pairs, left, right):
    """`pairs` pairs of the mono files `left` and `right`, 100 to a folder."""
    for pair in range(pairs):
        folder = f"{root}/f{pair // 100:05d}"
        if pair % 100 == 0:
            os.makedirs(folder)
        for marker, data in (("L", left), ("R", right)):
            with open(f"{folder}/take{pair % 100:02d}.{marker}.wav", "wb") as file:
                file.write(data)


def copy_into(source, count, folder):
    """The floor of a split: the source's bytes read 512 KiB a file at a time
    and written into `count` files as they come, nothing rearranged."""
    block = 512 * 1024
    outputs = [os.open(f"{folder}/{k}.raw", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644) for k in range(count)]
    with open(source, "rb", buffering=0) as file:
        while True:
            for output in outputs:
                data = file.read(block)
                if not data:
                    for each in outputs:
                        os.close(each)
                    return
                os.write(output, data)


def python_pairs(tree):
    """The outside reference for small pairs: a plain loop that reads both
    files, interleaves them with numpy, writes the stereo file and renames it."""
    import numpy
    for folder, _, names in os.walk(tree):
        for name in sorted(names):
            if not name.endswith(".L.wav"):
                continue
            stem = name[:-len(".L.wav")]
            with open(f"{folder}/{name}", "rb") as file:
                left = file.read()
            with open(f"{folder}/{stem}.R.wav", "rb") as file:
                right = file.read()
            samples = numpy.empty(2 * (len(left) - 44), dtype=numpy.uint8)
            pairs = samples.reshape(-1, 2, 2)
            pairs[:, 0] = numpy.frombuffer(left, dtype=numpy.uint8, offset=44).reshape(-1, 2)
            pairs[:, 1] = numpy.frombuffer(right, dtype=numpy.uint8, offset=44).reshape(-1, 2)
            header = (b"RIFF" + struct.pack("<I", 36 + samples.size) + b"WAVEfmt " +
                      struct.pack("<IHHIIHH", 16, 1, 2, 8000, 32000, 4, 16) + b"data" + struct.pack("<I", samples.size))
            with open(f"{folder}/.{stem}.part", "wb") as file:
                file.write(header + samples.tobytes())
            os.rename(f"{folder}/.{stem}.part", f"{folder}/{stem}.stereo.wav")


def window_row(driver, cli, pairs, runs):
    """The batch window (driven by `driver`: the folder added and planned, then
    Start) against the command line over the same tree of one-second pairs, a
    worker per core each, in alternating rounds. The window's work is timed
    from Start to the end of the run, as the driver says; its peak memory is
    also given over an empty folder, for what the window costs by itself."""
    jobs = os.cpu_count()
    environment = {**os.environ, "QT_QPA_PLATFORM": "offscreen"}

    def drive(folder, peak_file):
        output = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, driver, folder], env=environment,
                                check=True, capture_output=True, text=True).stdout
        seconds = dict((line.split()[0], float(line.split()[1])) for line in output.splitlines())
        with open(peak_file) as file:
            return seconds["plan"], seconds["work"], int(file.read().split()[-1])

    with tempfile.TemporaryDirectory(prefix="twinlace-bench-window.") as work:
        tree, empty, peak = f"{work}/small", f"{work}/empty", f"{work}/peak"
        write_pair_tree(tree, pairs, mono_wave(os.urandom(16000)), mono_wave(os.urandom(16000)))
        os.makedirs(empty)
        clean = f"find {tree} -name '*.stereo.wav' -delete"
        line, window = [], []
        for round_ in range(runs + 1):
            for side in ((0, 1) if round_ % 2 == 0 else (1, 0)):
                if side == 0:
                    result = run_once(f"{cli} -q -r --batch -j{jobs} {tree}", clean, peak)
                else:
                    subprocess.run(clean, shell=True, check=True)
                    result = drive(tree, peak)
                if round_ > 0:  # the first round warms the cache
                    (line if side == 0 else window).append(result)
        baseline = drive(empty, peak)[2]
    cli_wall = statistics.median(r[0] for r in line)
    plan = statistics.median(r[0] for r in window)
    work_wall = statistics.median(r[1] for r in window)
    cli_peak, window_peak = max(r[2] for r in line), max(r[2] for r in window)
    print(f"{pairs} one-second pairs, -j{jobs}, {runs} alternating rounds; load at end {load()}")
    print(f"  command line: wall {cli_wall:.3f} s ({min(r[0] for r in line):.3f}-{max(r[0] for r in line):.3f}), "
          f"peak {cli_peak} KiB")
    print(f"  window: plan {plan:.3f} s, work (Start to end) {work_wall:.3f} s "
          f"({min(r[1] for r in window):.3f}-{max(r[1] for r in window):.3f}), peak {window_peak} KiB "
          f"({baseline} KiB over an empty folder)")
    print(f"  window work / command line: {work_wall / cli_wall:.2f}; memory the tree adds: window "
          f"{window_peak - baseline} KiB, command line's whole peak {cli_peak} KiB")


def main():
    if sys.argv[1:2] == ["--archive-tree"]:  # one-frame pairs for the archive's memory
        write_pair_tree(sys.argv[2], int(sys.argv[3]), mono_wave(b"\x01\x00"), mono_wave(b"\x02\x00"))
        return
    if sys.argv[1:2] == ["--copy-into"]:  # SOURCE COUNT FOLDER
        copy_into(sys.argv[2], int(sys.argv[3]), sys.argv[4])
        return
    if sys.argv[1:2] == ["--python-pairs"]:  # TREE
        python_pairs(sys.argv[2])
        return
    if sys.argv[1:2] == ["--window-row"]:  # DRIVER CLI PAIRS RUNS
        print(f"load (1, 5, 15 min) at start {load()}")
        window_row(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--against")
    parser.add_argument("--results", required=True)
    parser.add_argument("--drop-caches", action="store_true")
    parser.add_argument("--busy", action="store_true")
    parser.add_argument("--small-pairs", type=int, default=10000)
    parser.add_argument("--ebur128-alone", required=True)
    parser.add_argument("--pairs-floor", required=True)
    parser.add_argument("--rows", default="combine,split,measure,small")
    parser.add_argument("runs", type=int, nargs="?", default=15)
    parser.add_argument("minutes", type=float, nargs="?", default=10)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="twinlace-bench.")
    clis = {"cli": args.cli}
    if args.against:
        clis["against"] = args.against
    drop = "sync; echo 3 > /proc/sys/vm/drop_caches" if args.drop_caches else "sync"
    out = f"{work}/out.wav"
    split = f"{work}/split"
    peak = f"{work}/peak"
    prepare = f"rm -rf {out} {split}; mkdir {split}; {drop}"
    seconds = int(args.minutes * 60)
    load_at_start = load()
    rows = []
    chosen = args.rows.split(",")
    this = os.path.abspath(__file__)
    try:
        combines = [] if "combine" not in chosen else [("16-bit", 2, ["-b", "16", "-t", "wavpcm"]), ("24-bit", 2, ["-b", "24", "-t", "wavpcm"]),
                    ("24-ext", 2, ["-b", "24", "-t", "wav"]), ("32-float", 2, ["-b", "32", "-e", "floating-point", "-t", "wav"]),
                    ("5.1-24-bit", 6, ["-b", "24", "-t", "wavpcm"])]
        for name, channels, options in combines:
            markers = ["L", "R"] if channels == 2 else ["L", "R", "C", "LFE", "Ls", "Rs"]
            inputs = [f"{work}/mix.{marker}.wav" for marker in markers]
            for k, path in enumerate(inputs):
                sox_tones(path, 1, seconds, options, first=k)
            listed = " ".join(inputs)
            reference = f"{work}/reference.wav"  # what the combine writes, for md5sum of it
            subprocess.run(f"sox -D -V1 -M {listed} {reference}", shell=True, check=True)
            commands = {"cat": f"cat {listed} > {out}",
                        "dd": f"for i in {listed}; do dd status=none bs=256K if=$i of={out} oflag=append conv=notrunc; done",
                        "md5sum": f"md5sum {reference} > /dev/null"}
            for cli_name, cli in clis.items():
                combine = f"{cli} -q {listed} {out}" if channels == 2 else f"{cli} -q --channels {listed} --output {out}"
                commands[cli_name] = combine
                commands[f"{cli_name}-md5"] = f"{combine} --md5"
            commands["sox"] = f"sox -D -V1 -M {listed} -t wavpcm {out}"
            rows.append({"row": name, **measure_row(commands, prepare, args.runs, peak)})
            print_row(rows[-1], clis)
            for path in inputs + [reference]:
                os.remove(path)

        splits = [] if "split" not in chosen else [("split-16-bit", 2, "16", "stereo", "FL FR"), ("split-24-bit", 2, "24", "stereo", "FL FR"),
                  ("split-5.1", 6, "24", "5.1", "FL FR FC LFE BL BR")]
        for name, channels, bits, layout, speakers in splits:
            source = f"{work}/in.wav"
            sox_tones(source, channels, seconds, ["-b", bits])
            codec = f"pcm_s{bits}le"
            labels = "".join(f"[{s}]" for s in speakers.split())
            maps = " ".join(f"-map [{s}] -c:a {codec} {split}/{s}.wav" for s in speakers.split())
            commands = {"cat": f"cat {source} > {out}", "dd": f"dd status=none bs=256K if={source} of={out}",
                        "write-alike": f"{sys.executable} {this} --copy-into {source} {channels} {split}",
                        "md5sum": f"md5sum {source} > /dev/null"}
            for cli_name, cli in clis.items():
                commands[cli_name] = f"{cli} -q --split -o {split} {source}"
                commands[f"{cli_name}-md5"] = f"{cli} -q --md5 --split -o {split} {source}"
            commands["sox"] = " ".join(f"sox -D -V1 {source} -t wavpcm {split}/{k}.wav remix {k};" for k in range(1, channels + 1))
            commands["ffmpeg"] = f"ffmpeg -v error -i {source} -filter_complex channelsplit=channel_layout={layout}{labels} {maps}"
            rows.append({"row": name, **measure_row(commands, prepare, args.runs, peak)})
            print_row(rows[-1], clis)
            os.remove(source)

        if "measure" in chosen:
            rows.append({"row": "measure", **measure_rows(clis, work, seconds, args, prepare, peak)})
            print_measure(rows[-1], clis)

        if "small" in chosen:
            tree = f"{work}/small"
            write_pair_tree(tree, args.small_pairs, mono_wave(os.urandom(16000)), mono_wave(os.urandom(16000)))
            commands = {}
            for cli_name, cli in clis.items():
                for jobs in (1, 2):
                    commands[f"{cli_name} -j{jobs}"] = f"{cli} -q -r --batch -j{jobs} {tree}"
            commands["python"] = f"{sys.executable} {this} --python-pairs {tree}"
            for jobs in (1, 2):
                commands[f"floor -j{jobs}"] = f"{args.pairs_floor} {tree} {jobs}"
            small = measure_row(commands, f"find {tree} -name '*.stereo.wav' -delete; {drop}", args.runs, peak)
            rows.append({"row": f"{args.small_pairs} one-second pairs", "pairs": args.small_pairs, **small})
            print_small(rows[-1], clis)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    results = {"runs": args.runs, "minutes": args.minutes, "busy": args.busy, "cold": args.drop_caches,
               "load_at_start": load_at_start, "load_at_end": load(), "rows": rows}
    with open(args.results, "w") as file:
        json.dump(results, file, indent=2)
    print(f"{args.runs} rounds in rotating order, {args.minutes:g}-minute inputs, "
          f"{'one core kept busy' if args.busy else 'quiet'}{', page cache dropped' if args.drop_caches else ''}; "
          f"load (1, 5, 15 min) at start {load_at_start}, at end {results['load_at_end']}")


def measure_rows(clis, work, seconds, args, prepare, peak):
    """Loudness and the channel check on a 24-bit stereo pair of noise whose
    level moves (the channel check is on in every combine, --loudness adds the
    meter, --check reads a file and writes nothing), against cat of the same
    bytes and libebur128 by itself."""
    left, right, combined, out = f"{work}/song.L.wav", f"{work}/song.R.wav", f"{work}/song.wav", f"{work}/out.wav"
    for path, noise, depth in ((left, "pinknoise", "60"), (right, "brownnoise", "40")):
        subprocess.run(["sox", "-D", "-V1", "-n", "-r", "48000", "-b", "24", "-t", "wavpcm", path, "synth", str(seconds), noise,
                        "tremolo", "0.3", depth, "gain", "-8"], check=True)
    subprocess.run(f"sox -D -V1 -M {left} {right} {combined}", shell=True, check=True)
    commands = {"cat": f"cat {left} {right} > {out}", "cat-file": f"cat {combined} > /dev/null",
                "ebur128": f"{args.ebur128_alone} {combined} > /dev/null",
                "ebur128-true-peak": f"{args.ebur128_alone} --true-peak {combined} > /dev/null"}
    for name, cli in clis.items():
        commands[name] = f"{cli} -q -f {left} {right} {out}"
        if measures(cli):
            commands[f"{name}-loudness"] = f"{cli} -q -f --loudness {left} {right} {out}"
            commands[f"{name}-check"] = f"{cli} -q --check {combined}"
    return measure_row(commands, prepare, args.runs, peak)


def measures(cli):
    """Whether this build has --loudness and --check (an older one, timed against, may not)."""
    return "--loudness" in subprocess.run([cli, "--help"], capture_output=True, text=True).stdout


def print_measure(row, clis):
    cat, file = row["cat"], row["cat-file"]
    print(f"measure (24-bit stereo noise): cat {cat['wall_s']:.3f} s cpu {cat['cpu_s']:.3f}; cat of the file "
          f"{file['wall_s']:.3f} s; libebur128 {row['ebur128']['wall_s']:.3f} s, with true peak "
          f"{row['ebur128-true-peak']['wall_s']:.3f} s")
    for name in clis:
        plain = row[name]
        if f"{name}-loudness" not in row:
            print(f"  {name:<8} combine wall {plain['wall_s']:.3f} s ({spread(plain)}) cpu {plain['cpu_s']:.3f} (no channel check, "
                  f"no --loudness)")
            continue
        loud, check = row[f"{name}-loudness"], row[f"{name}-check"]
        print(f"  {name:<8} combine wall {plain['wall_s']:.3f} s ({spread(plain)}) cpu {plain['cpu_s']:.3f}; --loudness wall {loud['wall_s']:.3f} s "
              f"({spread(loud)}) cpu {loud['cpu_s']:.3f}: /combine wall {loud['wall_s'] / plain['wall_s']:.2f}; --check wall "
              f"{check['wall_s']:.3f} s ({spread(check)}) cpu {check['cpu_s']:.3f}: /cat of the file "
              f"{check['wall_s'] / file['wall_s']:.2f}, libebur128 with true peak / --check "
              f"{row['ebur128-true-peak']['wall_s'] / check['wall_s']:.2f}")
    sys.stdout.flush()


def spread(result):
    return f"{result['wall_min_s']:.3f}-{result['wall_max_s']:.3f}"


def print_row(row, clis):
    reference = "sox" if "ffmpeg" not in row or row["sox"]["wall_s"] <= row["ffmpeg"]["wall_s"] else "ffmpeg"
    cat = row["cat"]
    floor = f"; write-alike {row['write-alike']['wall_s']:.3f} s" if "write-alike" in row else ""
    print(f"{row['row']}: cat {cat['wall_s']:.3f} s ({spread(cat)}) cpu {cat['cpu_s']:.3f}; "
          f"dd {row['dd']['wall_s']:.3f}; {reference} {row[reference]['wall_s']:.3f} s{floor}; "
          f"md5sum {row['md5sum']['wall_s']:.3f} s")
    for name in clis:
        cli, md5 = row[name], row[f"{name}-md5"]
        print(f"  {name:<8} wall {cli['wall_s']:.3f} s ({spread(cli)}) cpu {cli['cpu_s']:.3f} s, peak {cli['peak_kib']} KiB; "
              f"/cat wall {cli['wall_s'] / cat['wall_s']:.2f} cpu {cli['cpu_s'] / cat['cpu_s']:.2f}; "
              f"{reference}/{name} {row[reference]['wall_s'] / cli['wall_s']:.2f}; "
              f"--md5 {md5['wall_s']:.3f} s ({spread(md5)}): /{name} wall {md5['wall_s'] / cli['wall_s']:.2f} "
              f"cpu {md5['cpu_s'] / cli['cpu_s']:.2f}, /md5sum {md5['wall_s'] / row['md5sum']['wall_s']:.2f}"
              + (f"; /write-alike {cli['wall_s'] / row['write-alike']['wall_s']:.2f}" if "write-alike" in row else ""))
    sys.stdout.flush()


def print_small(row, clis):
    print(f"{row['row']} (-r --batch):")
    for name in clis:
        one, two = row[f"{name} -j1"], row[f"{name} -j2"]
        print(f"  {name:<8} -j1 {row['pairs'] / one['wall_s']:.0f} pairs/s ({spread(one)} s), "
              f"-j2 {row['pairs'] / two['wall_s']:.0f} pairs/s ({spread(two)} s), -j2/-j1 {one['wall_s'] / two['wall_s']:.2f}, "
              f"-j1/python {row['python']['wall_s'] / one['wall_s']:.2f}")
    print(f"  python loop {row['pairs'] / row['python']['wall_s']:.0f} pairs/s ({spread(row['python'])} s)")
    one, two = row["floor -j1"], row["floor -j2"]
    print(f"  floor (plain C: read, interleave, write, rename; no checks) -j1 {row['pairs'] / one['wall_s']:.0f} pairs/s "
          f"({spread(one)} s), -j2 {row['pairs'] / two['wall_s']:.0f} pairs/s, -j2/-j1 {one['wall_s'] / two['wall_s']:.2f}, "
          f"python/floor {row['python']['wall_s'] / one['wall_s']:.2f}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
