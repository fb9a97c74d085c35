#!/usr/bin/env python3
"""The speed figures of Open, Save, the photos and the window, each beside its baseline, in one run.

    bench/speed.py [--build build] [--runs 5] [--keep FOLDER] [--memory | --idle [--against BENCH_WINDOW]]

Builds nothing: run it after `cmake --build build` with -DVERDANTA_BUILD_BENCHMARKS=ON. The data
is made at run time in a temporary folder (about 1 GB, removed at the end unless --keep; a
folder kept from an earlier run is made anew):

- a maximal description file (1001 descriptions, every cell filled, 18.8 MB);
- 49 descriptions naming four photos each, the photos 4000 x 3000 JPEGs made by ImageMagick
  with a camera's EXIF thumbnail, one copy per path so that no cache serves one for another,
  and the same descriptions without photos;
- a scale library of 100000 lines;
- the analysis benchmark's file (1001 descriptions of 150 species) and its 12000-line library;
- for the memory notes, a 200 MB file of descriptions and a 180 MB file of short lines.

Every window figure is taken on a private X server (Xvfb, started and stopped by the script; it
is needed) and measured from outside by bench/xprobe.py: an X client that pings the window
every 2 ms and times the answers, which Qt gives from the window's event loop. The window runs
under a Russian locale, as its users do. The memory per open file (the maximal file's cost over
its size, in the CLI and the window) is printed last; --memory makes only the maximal file and
prints only that table. --idle times only the start to idle, beside the bare window, and prints
each run's figures as well as the medians; --against adds another build's bench_window to the
same turns, so that a change is measured before and after in one session.

Every figure is the median of --runs fresh processes, except that a stall is the longest over
all of them; times are wall-clock, with the processor time (user + system) beside them, since
the machine may be shared. It prints a Markdown table for docs/benchmarks.md and never fails on
time.
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import xprobe

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

CSV_RESAVE = r'''
import csv, os, sys
with open(sys.argv[1], newline='', encoding='cp1251') as f:
    rows = list(csv.reader(f))
with open(sys.argv[2], 'w', newline='', encoding='cp1251') as f:
    csv.writer(f, lineterminator='\r\n').writerows(rows)
    f.flush()
    os.fsync(f.fileno())
'''


def run(cmd, env=None):
    """Runs a fresh process; returns (wall ms, cpu ms, max resident KB, stdout)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit('failed (%d): %s' % (proc.returncode, ' '.join(cmd)))
    cpu = (usage.ru_utime + usage.ru_stime) * 1000
    return wall, cpu, usage.ru_maxrss, out.decode('utf-8', 'replace')


def figures(out):
    """The "name value" lines that the bench programs print."""
    values = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2:
            values[parts[0]] = float(parts[1])
    return values


class Runner:
    def __init__(self, runs):
        self.runs = runs
        self.env = dict(os.environ, QT_QPA_PLATFORM='offscreen')

    def timed(self, cmd):
        """Median wall and cpu time of the command."""
        walls, cpus = [], []
        for _ in range(self.runs):
            wall, cpu, _, _ = run(cmd, self.env)
            walls.append(wall)
            cpus.append(cpu)
        return statistics.median(walls), statistics.median(cpus)

    def reported(self, cmd):
        """Median of every figure that the program prints."""
        samples = {}
        for _ in range(self.runs):
            for name, value in figures(run(cmd, self.env)[3]).items():
                samples.setdefault(name, []).append(value)
        return {name: statistics.median(values) for name, values in samples.items()}

    def resident(self, cmd):
        return statistics.median(figures(run(cmd, self.env)[3])['rss_kb'] for _ in range(self.runs))

    def peak(self, launcher, cmd):
        """Median wall time and the largest peak resident size, measured by a small launcher:
        a child of this (large) process would inherit its peak."""
        walls, peaks = [], []
        for _ in range(self.runs):
            wall, _, _, out = run([launcher] + cmd, self.env)
            walls.append(wall)
            peaks.append(figures(out)['peak_kb'])
        return statistics.median(walls), max(peaks)


def start_x_server():
    """A private Xvfb at 1600 x 1000: (process, display), or None where there is no Xvfb."""
    if not shutil.which('Xvfb'):
        return None
    for n in range(90, 120):
        if os.path.exists('/tmp/.X11-unix/X%d' % n) or os.path.exists('/tmp/.X%d-lock' % n):
            continue
        # -noreset: the server would otherwise reset whenever its last client leaves, and refuse
        # the next one meanwhile.
        proc = subprocess.Popen(['Xvfb', ':%d' % n, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists('/tmp/.X11-unix/X%d' % n):
                return proc, ':%d' % n
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
        proc.wait()
    return None


def russian_locale():
    """A Russian UTF-8 locale of this machine, or None."""
    try:
        names = subprocess.run(['locale', '-a'], capture_output=True, text=True).stdout.split()
    except OSError:
        return None
    for name in names:
        if name.lower().replace('-', '') in ('ru_ru.utf8',):
            return name
    return None


class Probed:
    """Window figures on the X server, each run under bench/xprobe.py."""

    def __init__(self, runs, env):
        self.runs = runs
        self.env = env
        self.display = xprobe.Display(env['DISPLAY'])

    def run(self, cmd):
        """({phase: (longest stall over all runs, median of each run's longest)}, {figure: median})."""
        longest, samples = {}, {}
        for _ in range(self.runs):
            phases, values = xprobe.run_probed(cmd, self.env, display=self.display)
            for name, stalls in phases.items():
                longest.setdefault(name, []).append(stalls.longest)
            for name, value in values.items():
                samples.setdefault(name, []).append(value)
        return ({name: (max(v), statistics.median(v)) for name, v in longest.items()},
                {name: statistics.median(v) for name, v in samples.items()})

    def start_to_idle(self, commands):
        """Median (wall, cpu) of each command, the commands taking turns so that they meet the
        same state of the machine."""
        results = [[] for _ in commands]
        for _ in range(self.runs):
            for i, cmd in enumerate(commands):
                results[i].append(xprobe.start_to_idle(cmd, self.env, display=self.display))
        return [(statistics.median(w for w, _ in r), statistics.median(c for _, c in r)) for r in results]


def fresh_copy_of_data(folder, name):
    """A copy of data/ in folder/name, made anew over what an earlier run left there."""
    work = os.path.join(folder, name)
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, 'data'), work)
    return work


def make_data(build, folder):
    bin_ = os.path.join(build, 'bin')
    subprocess.run([os.path.join(bin_, 'make_store_benchdata'), 'files', folder], check=True)
    # A camera photo: fine detail everywhere, about 3 MB, with its 160 x 120 thumbnail.
    picture = os.path.join(folder, 'picture.jpg')
    thumbnail = os.path.join(folder, 'thumbnail.jpg')
    subprocess.run(['convert', '-seed', '7', '-size', '4000x3000', 'plasma:fractal', '-attenuate', '0.2',
                    '+noise', 'Gaussian', '-quality', '88', picture], check=True)
    subprocess.run(['convert', picture, '-thumbnail', '160x120', thumbnail], check=True)
    subprocess.run([os.path.join(bin_, 'make_store_benchdata'), 'photos', folder, picture, thumbnail], check=True)
    work = fresh_copy_of_data(folder, 'work')
    # The analysis benchmark's file and library, in a working folder of their own.
    calc = fresh_copy_of_data(folder, 'work-calculate')
    subprocess.run([os.path.join(bin_, 'make_analysis_benchdata'), calc], check=True)
    # Past the 1001 rows that Open keeps: a 200 MB file of descriptions (the maximal file's
    # descriptions eleven times over) and 180 MB of short lines.
    with open(os.path.join(folder, 'maximal.gbo'), 'rb') as f:
        header = f.readline()
        descriptions = f.read()
    with open(os.path.join(folder, 'long.gbo'), 'wb') as f:
        f.write(header)
        for _ in range(11):
            f.write(descriptions)
    with open(os.path.join(folder, 'short-lines.gbo'), 'wb') as f:
        block = b'a,b,\r\n' * 100000
        for _ in range(300):
            f.write(block)
    return work, calc


def memory_per_file(r, bin_, folder, work):
    """Memory per open file: the peak resident size of a process that opens the maximal file,
    less that of the same process opening a file of its header line alone, over the file's
    size; in the CLI (Open alone, and Open then Save) and in the window. The time is the whole
    process's for the CLI and the Open handler's in the window. Returns the lines of a Markdown
    table."""
    maximal = os.path.join(folder, 'maximal.gbo')
    header = os.path.join(folder, 'header-only.gbo')
    with open(maximal, 'rb') as f, open(header, 'wb') as out:
        out.write(f.readline())
    size = os.path.getsize(maximal)
    peakrss = bin_('peakrss')
    cli = bin_('verdanta-cli')
    cases = (('`verdanta-cli list` (Open alone)', lambda f: [cli, 'list', f]),
             ('`verdanta-cli resave` (Open, then Save)', lambda f: [cli, 'resave', f, f + '.out']),
             ('Open in the window', lambda f: [bin_('bench_window'), 'open', work, f]))

    def measure(cmd):
        times, peaks = [], []
        for _ in range(r.runs):
            wall, _, _, out = run([peakrss] + cmd, r.env)
            values = figures(out)
            times.append(values.get('open_handler', wall))
            peaks.append(values['peak_kb'])
        return statistics.median(times), max(peaks)

    lines = ['| Maximal file (%.1f MB) opened by | Time | Peak resident | With its header line alone | '
             'Cost of the file | Ratio to the file\'s size | Target |' % (size / 1e6),
             '|---|---|---|---|---|---|---|']
    for name, command in cases:
        time_, peak = measure(command(maximal))
        _, bare = measure(command(header))
        mb = lambda kb: kb * 1024 / 1e6
        lines.append('| %s | %.0f ms | %.1f MB | %.1f MB | %.1f MB | %.2f | ≤ 1.10 |' % (
            name, time_, mb(peak), mb(bare), mb(peak - bare), (peak - bare) * 1024 / size))
    return lines


def window_env(display):
    """The environment of a window on the private X server, under a Russian locale where there is one."""
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM='xcb')
    russian = russian_locale()
    if russian:
        env['LC_ALL'] = russian
    else:
        print('no Russian locale here: the window runs under the C locale', file=sys.stderr)
    return env


def start_to_idle_alone(bin_, work, runs, against=None):
    """Start to idle of the window and of the bare window, taking turns, each run printed; with
    `against` (another build's bench_window), that build's window takes its turn as well."""
    x_server = start_x_server()
    if not x_server:
        sys.exit('bench/speed.py: the window figures are taken on a private X server: install Xvfb')
    names = ['window', 'bare'] + (['other build'] if against else [])
    try:
        env = window_env(x_server[1])
        display = xprobe.Display(env['DISPLAY'])
        commands = [[bin_('bench_window'), 'idle', work], [bin_('bench_window'), 'bare']]
        if against:
            commands.append([against, 'idle', work])
        results = [[] for _ in commands]
        for n in range(runs):
            for i, cmd in enumerate(commands):
                results[i].append(xprobe.start_to_idle(cmd, env, display=display))
            print('run %d: ' % (n + 1) + ', '.join('%s %.1f ms (cpu %.1f)' % (name, r[-1][0], r[-1][1])
                                                   for name, r in zip(names, results)))
    finally:
        x_server[0].terminate()
        x_server[0].wait()
    medians = [(statistics.median(w for w, _ in r), statistics.median(c for _, c in r)) for r in results]
    (wall, cpu), (bare_wall, bare_cpu) = medians[:2]
    print('%d processors, median of %d runs: window %.1f ms (cpu %.1f), bare %.1f ms (cpu %.1f), ratio %.2f' % (
        len(os.sched_getaffinity(0)), runs, wall, cpu, bare_wall, bare_cpu, wall / bare_wall))
    if against:
        other_wall, other_cpu = medians[2]
        print('other build %s: window %.1f ms (cpu %.1f), ratio %.2f' % (
            against, other_wall, other_cpu, other_wall / bare_wall))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(ROOT, 'build'))
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--keep', help='make the data in this folder and keep it')
    group = parser.add_mutually_exclusive_group()
    group.add_argument('--memory', action='store_true', help='only the memory per open file')
    group.add_argument('--idle', action='store_true', help='only the start to idle, each run printed')
    parser.add_argument('--against', metavar='BENCH_WINDOW',
                        help='with --idle: another build\'s bench_window, timed in the same turns')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    bin_ = lambda name: os.path.join(build, 'bin', name)

    folder = args.keep or tempfile.mkdtemp(prefix='verdanta-speed-')
    os.makedirs(folder, exist_ok=True)
    if args.memory:
        try:
            subprocess.run([bin_('make_store_benchdata'), 'files', folder], check=True)
            work = fresh_copy_of_data(folder, 'work')
            memory = memory_per_file(Runner(args.runs), bin_, folder, work)
        finally:
            if not args.keep:
                shutil.rmtree(folder, ignore_errors=True)
        print('\n'.join(memory))
        return
    if args.idle:
        try:
            start_to_idle_alone(bin_, fresh_copy_of_data(folder, 'work'), args.runs, args.against)
        finally:
            if not args.keep:
                shutil.rmtree(folder, ignore_errors=True)
        return
    try:
        print('making the data in %s ...' % folder, file=sys.stderr)
        work, calc = make_data(build, folder)
        data = lambda name: os.path.join(folder, name)
        r = Runner(args.runs)
        rows = []

        def row(work_, ours, baseline, target, ratio_of=None, kind='time'):
            rows.append((work_, ours, baseline, target, ratio_of, kind))

        print('timing ...', file=sys.stderr)
        cli = bin_('verdanta-cli')
        resave = r.timed([cli, 'resave', data('maximal.gbo'), data('out.gbo')])
        python = r.timed([sys.executable, '-c', CSV_RESAVE, data('maximal.gbo'), data('out.py.gbo')])
        row('`verdanta-cli resave` of the maximal file, fresh process', resave, python, 'faster than Python',
            'Python\'s `csv` reading it as cp1251 and writing it back with fsync')

        opened = r.timed([cli, 'list', data('maximal.gbo')])
        raw = r.timed([bin_('rawscan'), data('maximal.gbo')])
        row('the same file\'s Open alone (`verdanta-cli list`), fresh process', opened, raw, '≤ 10×',
            'a C read of the bytes counting line ends and commas')

        window = [bin_('bench_window')]
        startup = r.reported(window + ['startup', work])
        decode = r.reported(window + ['decode'] + [data('photos/30-%d.jpg' % n) for n in range(1, 5)])

        x_server = start_x_server()
        if not x_server:
            sys.exit('bench/speed.py: the window figures are taken on a private X server: install Xvfb')
        try:
            env = window_env(x_server[1])
            x = Probed(args.runs, env)
            probe = lambda *cmd: x.run(window + list(cmd) + ['--probe'])
            # A stall is the longest over all runs, with the median of each run's longest beside it.

            def stall_row(text, phase, target='< 50 ms'):
                row(text, phase, no_stall, target, 'an idle bare Qt window answering the same pings', 'stall')

            # The baseline of every stall: the same pings answered by a bare window with nothing
            # to do.
            no_stall = probe('sleep', '0')[0]['sleep']

            phases, photos = probe('open', work, data('browse.gbo'))
            row('Open in the window of 49 descriptions naming four 12-megapixel JPEGs each, to an idle window',
                (photos['open_idle'], photos['open_cpu']), None, '< 1 s', None)
            stall_row('… the longest time the window did not answer meanwhile', phases['open'])

            phases, click = probe('click', work, data('browse.gbo'), '30')
            row('a click in the contents on such a description: the click handler', (click['click_handler'], None),
                None, '< 30 ms', None)
            row('… until its photos are shown', (click['click_photos'], click['click_cpu']),
                (decode['decode'], decode['decode_cpu']), 'as soon as decoded', 'full-size decode of the same four files')
            stall_row('… the longest time the window did not answer meanwhile', phases['click'])
            phases, plain = probe('click', work, data('plain.gbo'), '30')
            row('… the same for photos without a camera thumbnail: the click handler', (plain['click_handler'], None),
                None, '< 30 ms', None)
            row('… until those photos are shown (scaled decode)', (plain['click_photos'], plain['click_cpu']),
                (decode['decode'], decode['decode_cpu']), 'as soon as decoded', 'full-size decode of four such files')

            _, bare = probe('open', work, data('browse-plain.gbo'))
            row('Open of the same 49 descriptions without photos, to an idle window',
                (bare['open_idle'], bare['open_cpu']), None, '< 0.2 s', None)
            row('Verdanta\'s start-up step', (startup['startup'], None), None, '< 0.1 s', None)

            idle, bare_window, slow_paint = x.start_to_idle(
                [window + ['idle', work], window + ['bare'], window + ['bare', '100']])
            row('start to idle window, 1600 × 1000, the splash timer left out, whole process', idle,
                bare_window, '≤ 1.5×', 'a bare Qt window of the same size')

            phases, _ = probe('open', work, data('maximal.gbo'))
            stall_row('Open of the maximal file in the window: the longest time the window did not answer',
                      phases['open'])

            phases, pressed = probe('calculate', calc, os.path.join(calc, 'bench.gbo'), '6')
            if not pressed.get('calculate_filled'):
                sys.exit('bench/speed.py: "Рассчитать!" filled no estimate: check the locale')
            stall_row('"Рассчитать!" on the analysis benchmark\'s file (1001 descriptions × 150 species, a '
                      '12000-line library), the tab "Шкалы" shown, first press (with the scale refresh): the '
                      'longest time the window did not answer; the handler took %.0f ms' % pressed['calculate_first'],
                      phases['first'])
            stall_row('… five presses after it: the longest time the window did not answer; the handler took '
                      '%.0f ms' % pressed['calculate_again'], phases['again'])

            # The probe's own check: a known stall must show as itself.
            phases, _ = probe('sleep', '100')
            stall_row('the probe\'s check: an event loop that sleeps 100 ms, the longest time it did not answer',
                      phases['sleep'], '100 ms')
            row('… a bare window whose first paint takes 100 ms longer: start to idle', slow_paint, bare_window,
                '+100 ms', 'the bare window', 'difference')
        finally:
            x_server[0].terminate()
            x_server[0].wait()

        ambitor = r.resident([bin_('bench_ambitor'), 'open', data('library.vlb')])
        qt = r.resident([bin_('bench_ambitor'), 'bare'])
        row('Ambitor after opening a 100000-line library, resident', ambitor, qt, '< 100 MB', 'a bare Qt window',
            'memory')

        peakrss = bin_('peakrss')
        long_time, long_peak = r.peak(peakrss, [cli, 'list', data('long.gbo')])
        short_time, short_peak = r.peak(peakrss, [cli, 'list', data('short-lines.gbo')])
        max_time, max_peak = r.peak(peakrss, [cli, 'list', data('maximal.gbo')])
        bare_time, bare_peak = r.peak(peakrss, [cli, 'list', data('browse-plain.gbo')])
        memory = memory_per_file(r, bin_, folder, work)
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)

    print('%s, %d processors, %s; median of %d fresh processes (a stall: the longest of them all)' % (
        time.strftime('%Y-%m-%d'), len(os.sched_getaffinity(0)), platform.platform(), args.runs))
    print()
    print('| Work | Verdanta | Baseline in the same run | Ratio | Target |')
    print('|---|---|---|---|---|')
    for work_, ours, base, target, base_name, kind in rows:
        if kind == 'memory':
            print('| %s | %.0f MB | %s: %.0f MB | %.2f | %s |' % (work_, ours / 1024, base_name, base / 1024,
                                                                 ours / base, target))
            continue
        if kind == 'stall':
            # A ratio to the idle window's fraction of a millisecond says nothing.
            print('| %s | %.0f ms (median of the runs: %.0f ms) | %s: %.1f ms | — | %s |' % (
                work_, ours[0], ours[1], base_name, base[0], target))
            continue
        wall, cpu = ours
        ours_text = '%.0f ms' % wall + (' (cpu %.0f ms)' % cpu if cpu is not None else '')
        if base is None:
            print('| %s | %s | — | — | %s |' % (work_, ours_text, target))
            continue
        base_text = '%s: %.0f ms' % (base_name, base[0]) + (' (cpu %.0f ms)' % base[1] if base[1] is not None else '')
        ratio = '%+.0f ms' % (wall - base[0]) if kind == 'difference' else '%.2f' % (wall / base[0])
        print('| %s | %s | %s | %s | %s |' % (work_, ours_text, base_text, ratio, target))
    print()
    print('Open past the kept rows (`verdanta-cli list`, peak resident):')
    print()
    print('| File | Time | Peak resident |')
    print('|---|---|---|')
    for name, t, peak in (('49 descriptions, 0.3 MB', bare_time, bare_peak),
                          ('maximal, 1001 descriptions, 18.8 MB', max_time, max_peak),
                          ('11011 descriptions, 206 MB', long_time, long_peak),
                          ('30 million short lines, 180 MB', short_time, short_peak)):
        print('| %s | %.0f ms | %.0f MB |' % (name, t, peak / 1024))
    print()
    print('Memory per open file (peak resident, less that of the same process with a one-line file):')
    print()
    print('\n'.join(memory))


if __name__ == '__main__':
    main()
