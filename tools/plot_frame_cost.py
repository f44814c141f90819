#!/usr/bin/env python3
"""Draws the cost of a frame against the number of live enemies, as an SVG, from the JSON
report of frame_bench (--benchmark_out_format=json). Standard library only.

    tools/plot_frame_cost.py build/bench/results/frame_bench.json docs/perf/frame_cost.svg
"""
import json
import sys

TARGETS = [(500, 2.0), (2000, 8.0)]  # (enemies, most milliseconds a frame may take)
UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def frame_costs(report):
    """{enemies: cpu milliseconds}, the medians when the report has repetitions."""
    plain, medians = {}, {}
    for run in report.get("benchmarks", []):
        name = run.get("run_name", run["name"])
        if not name.startswith("BM_Frame/"):
            continue
        enemies = int(name.split("/")[1])
        ms = run["cpu_time"] * UNIT_MS[run.get("time_unit", "ns")]
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                medians[enemies] = ms
        else:
            plain.setdefault(enemies, ms)
    costs = medians or plain
    if not costs:
        raise SystemExit("no BM_Frame results in the report")
    return dict(sorted(costs.items()))


def svg(costs, context):
    width, height = 640, 400
    left, right, top, bottom = 70, 30, 50, 60
    max_x = max(2000, max(costs))
    max_y = max(9.0, max(costs.values()) * 1.15)

    def x(v):
        return left + v / max_x * (width - left - right)

    def y(v):
        return height - bottom - v / max_y * (height - top - bottom)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="22" text-anchor="middle" font-size="15">'
           'Cost of a 60 Hz frame (no drawing), 60 towers</text>',
           f'<text x="{width / 2}" y="38" text-anchor="middle" fill="#555">{context}</text>']
    # Grid and axes.
    step_y = 1 if max_y <= 12 else 2
    v = 0
    while v <= max_y:
        out.append(f'<line x1="{left}" y1="{y(v):.1f}" x2="{width - right}" y2="{y(v):.1f}" '
                   'stroke="#e4e4e4"/>')
        out.append(f'<text x="{left - 8}" y="{y(v) + 4:.1f}" text-anchor="end">{v}</text>')
        v += step_y
    for v in range(0, max_x + 1, 250):
        out.append(f'<line x1="{x(v):.1f}" y1="{y(0)}" x2="{x(v):.1f}" y2="{y(0) + 5}" '
                   'stroke="black"/>')
        out.append(f'<text x="{x(v):.1f}" y="{y(0) + 19}" text-anchor="middle">{v}</text>')
    out.append(f'<line x1="{left}" y1="{y(0)}" x2="{width - right}" y2="{y(0)}" stroke="black"/>')
    out.append(f'<line x1="{left}" y1="{top}" x2="{left}" y2="{y(0)}" stroke="black"/>')
    out.append(f'<text x="{width / 2}" y="{height - 18}" text-anchor="middle">'
               'live enemies</text>')
    out.append(f'<text x="18" y="{height / 2}" text-anchor="middle" '
               f'transform="rotate(-90 18 {height / 2})">milliseconds per frame (CPU)</text>')
    # Targets: the most a frame may cost at that count.
    for enemies, ms in TARGETS:
        out.append(f'<line x1="{x(enemies) - 14:.1f}" y1="{y(ms):.1f}" x2="{x(enemies) + 14:.1f}" '
                   f'y2="{y(ms):.1f}" stroke="#c0392b" stroke-width="3"/>')
        out.append(f'<text x="{x(enemies) + 18:.1f}" y="{y(ms) + 4:.1f}" fill="#c0392b">'
                   f'target ≤ {ms:g} ms</text>')
    # Measured.
    points = " ".join(f"{x(n):.1f},{y(ms):.1f}" for n, ms in costs.items())
    out.append(f'<polyline points="{points}" fill="none" stroke="#2c6fbb" stroke-width="2"/>')
    for n, ms in costs.items():
        out.append(f'<circle cx="{x(n):.1f}" cy="{y(ms):.1f}" r="4" fill="#2c6fbb"/>')
        out.append(f'<text x="{x(n):.1f}" y="{y(ms) - 9:.1f}" text-anchor="middle" '
                   f'fill="#2c6fbb">{ms:.2f}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    try:
        with open(argv[1], encoding="utf-8") as f:
            report = json.load(f)
    except (OSError, json.JSONDecodeError) as error:
        raise SystemExit(f"cannot read the benchmark report '{argv[1]}': {error}")
    costs = frame_costs(report)
    ctx = report.get("context", {})
    context = (f"{ctx.get('date', '')[:10]}, one core of {ctx.get('num_cpus', '?')} "
               f"at {ctx.get('mhz_per_cpu', '?')} MHz")
    if 250 in costs and 2000 in costs:
        context += f"; growth 250→2000: {costs[2000] / costs[250]:.1f}×"
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(svg(costs, context))
    print(f"wrote {argv[2]}: " + ", ".join(f"{n}: {ms:.2f} ms" for n, ms in costs.items()))


if __name__ == "__main__":
    main(sys.argv)
