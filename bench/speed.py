#!/usr/bin/env python3
"""The speed figures of Open, Save and the photos, each beside its baseline, in one run.

    bench/speed.py [--build build] [--runs 5] [--keep FOLDER] [--memory]

Builds nothing: run it after `cmake --build build` with -DVERDANTA_BUILD_BENCHMARKS=ON. The data
is made at run time in a temporary folder (about 1 GB, removed at the end unless --keep):

- a maximal description file (1001 descriptions, every cell filled, 18.8 MB);
- 49 descriptions naming four photos each, the photos 4000 x 3000 JPEGs made by ImageMagick
  with a camera's EXIF thumbnail, one copy per path so that no cache serves one for another,
  and the same descriptions without photos;
- a scale library of 100000 lines;
- for the memory notes, a 200 MB file of descriptions and a 180 MB file of short lines.

Start to idle window and the longest freeze of Open are measured on a private X server (Xvfb,
started and stopped by the script) when there is one, else on the offscreen platform, and say
which. The memory per open file (the maximal file's cost over its size, in the CLI and the
window) is printed last; --memory makes only the maximal file and prints only that table.

Every figure is the median of --runs fresh processes; times are wall-clock, with the processor
time (user + system) beside them, since the machine may be shared. It prints a Markdown table
for docs/benchmarks.md and never fails on time.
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
        proc = subprocess.Popen(['Xvfb', ':%d' % n, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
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
    work = os.path.join(folder, 'work')
    shutil.copytree(os.path.join(ROOT, 'data'), work)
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
    return work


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(ROOT, 'build'))
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--keep', help='make the data in this folder and keep it')
    parser.add_argument('--memory', action='store_true', help='only the memory per open file')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    bin_ = lambda name: os.path.join(build, 'bin', name)

    folder = args.keep or tempfile.mkdtemp(prefix='verdanta-speed-')
    os.makedirs(folder, exist_ok=True)
    if args.memory:
        try:
            subprocess.run([bin_('make_store_benchdata'), 'files', folder], check=True)
            work = os.path.join(folder, 'work')
            shutil.copytree(os.path.join(ROOT, 'data'), work, dirs_exist_ok=True)
            memory = memory_per_file(Runner(args.runs), bin_, folder, work)
        finally:
            if not args.keep:
                shutil.rmtree(folder, ignore_errors=True)
        print('\n'.join(memory))
        return
    try:
        print('making the data in %s ...' % folder, file=sys.stderr)
        work = make_data(build, folder)
        data = lambda name: os.path.join(folder, name)
        r = Runner(args.runs)
        rows = []

        def row(work_, ours, baseline, target, ratio_of=None):
            rows.append((work_, ours, baseline, target, ratio_of))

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
        photos = r.reported(window + ['open', work, data('browse.gbo')])
        row('Open in the window of 49 descriptions naming four 12-megapixel JPEGs each, to an idle window',
            (photos['open_idle'], photos['open_cpu']), None, '< 1 s', None)
        row('… the longest time the window did not answer meanwhile', (photos['longest_stall'], None), None,
            'before: up to 390 ms', None)

        click = r.reported(window + ['click', work, data('browse.gbo'), '30'])
        decode = r.reported(window + ['decode'] + [data('photos/30-%d.jpg' % n) for n in range(1, 5)])
        row('a click in the contents on such a description: the click handler', (click['click_handler'], None),
            None, '< 30 ms', None)
        row('… until its photos are shown', (click['click_photos'], click['click_cpu']),
            (decode['decode'], decode['decode_cpu']), 'as soon as decoded', 'full-size decode of the same four files')
        plain = r.reported(window + ['click', work, data('plain.gbo'), '30'])
        row('… the same for photos without a camera thumbnail: the click handler', (plain['click_handler'], None),
            None, '< 30 ms', None)
        row('… until those photos are shown (scaled decode)', (plain['click_photos'], plain['click_cpu']),
            (decode['decode'], decode['decode_cpu']), 'as soon as decoded', 'full-size decode of four such files')

        bare = r.reported(window + ['open', work, data('browse-plain.gbo')])
        row('Open of the same 49 descriptions without photos, to an idle window',
            (bare['open_idle'], bare['open_cpu']), None, '< 0.2 s', None)
        startup = r.reported(window + ['startup', work])
        row('Verdanta\'s start-up step', (startup['startup'], None), None, '< 0.1 s', None)

        x_server = start_x_server()
        try:
            on_x = Runner(args.runs)
            where = 'offscreen'
            if x_server:
                on_x.env = dict(os.environ, DISPLAY=x_server[1], QT_QPA_PLATFORM='xcb')
                where = 'on X (Xvfb)'
            idle = on_x.timed(window + ['idle', work])
            bare_window = on_x.timed(window + ['bare'])
            row('start to idle window, 1600 × 1000, the splash timer left out, %s, whole process' % where, idle,
                bare_window, '≤ 1.5×', 'a bare Qt window of the same size')
            freeze = on_x.reported(window + ['open', work, data('maximal.gbo')])
            row('Open of the maximal file in the window, %s: the longest time the window did not answer' % where,
                (freeze['longest_stall'], freeze['open_cpu']), None, '< 50 ms', None)
        finally:
            if x_server:
                x_server[0].terminate()
                x_server[0].wait()

        ambitor = r.resident([bin_('bench_ambitor'), 'open', data('library.vlb')])
        qt = r.resident([bin_('bench_ambitor'), 'bare'])
        rows.append(('Ambitor after opening a 100000-line library, resident', ambitor, qt, '< 100 MB',
                     'a bare Qt window', 'memory'))

        peakrss = bin_('peakrss')
        long_time, long_peak = r.peak(peakrss, [cli, 'list', data('long.gbo')])
        short_time, short_peak = r.peak(peakrss, [cli, 'list', data('short-lines.gbo')])
        max_time, max_peak = r.peak(peakrss, [cli, 'list', data('maximal.gbo')])
        bare_time, bare_peak = r.peak(peakrss, [cli, 'list', data('browse-plain.gbo')])
        memory = memory_per_file(r, bin_, folder, work)
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)

    print('%s, %d processors, %s; median of %d fresh processes' % (
        time.strftime('%Y-%m-%d'), os.cpu_count(), platform.platform(), args.runs))
    print()
    print('| Work | Verdanta | Baseline in the same run | Ratio | Target |')
    print('|---|---|---|---|---|')
    for entry in rows:
        if len(entry) == 6:
            work_, ours, base, target, base_name, _ = entry
            print('| %s | %.0f MB | %s: %.0f MB | %.2f | %s |' % (work_, ours / 1024, base_name, base / 1024,
                                                                 ours / base, target))
            continue
        work_, ours, base, target, base_name = entry
        wall, cpu = ours
        ours_text = '%.0f ms' % wall + (' (cpu %.0f ms)' % cpu if cpu is not None else '')
        if base is None:
            print('| %s | %s | — | — | %s |' % (work_, ours_text, target))
            continue
        base_text = '%s: %.0f ms' % (base_name, base[0]) + (' (cpu %.0f ms)' % base[1] if base[1] is not None else '')
        print('| %s | %s | %s | %.2f | %s |' % (work_, ours_text, base_text, wall / base[0], target))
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
