#!/usr/bin/env python3
"""The rind of the round fruit laid flat, against the Euler spiral.

A strip of width w cut along a spiral from a sphere of radius R is about
4 pi R^2 / w long. The project's strip has e bands from pole to pole, each
pi R / e wide: it is 4 e R long, and, counting from half a band off each pole
(its polar caps left out) with the spiral's own rise of a band per turn,

    L = integral of R sqrt(sin^2 t + 1/(4 e^2)) dp,  t = p / (2e) - pi / (2e),

over the longitude p from 2 pi to 2 pi e, which is 4 e R cos(pi / (2e)) but
for a part in 10^4 (the rise). Near the equator the flat centre line curves
by cot t / R, about -s / (2 e R^2) at the distance s from the middle: an Euler
spiral, which scaled by 1 / (R sqrt(2 pi e)) is the curve (C(u), S(u)) of the
Fresnel integrals with curvature pi u at its length u. The strip's line,
scaled so, comes closer to it as the bands grow (the W key: three bands more).

Usage: eulerSpiralTest.py path/to/flat_rind_points [--figures]
"""
import json
import math
import subprocess
import sys

import numpy as np
from scipy import integrate, special


def flat_rind(tool, keys):
    out = subprocess.run([tool, keys], check=True, capture_output=True, text=True).stdout
    data = json.loads(out)
    return data["semiAxes"], data["rind"]


def strip_length(radius, bands):
    band = math.pi / bands
    rise = 1.0 / (2.0 * bands)
    value, _ = integrate.quad(lambda p: radius * math.sqrt(math.sin(p * rise - band / 2) ** 2 + rise * rise),
                              2 * math.pi, 2 * math.pi * bands, limit=2000)
    return value


def distance_to_euler_spiral(radius, rind):
    """The largest and the mean distance, over the strip's stations, from
    its rescaled centre line to the Euler spiral at the same length from the
    middle, the line turned and mirrored to fit at the middle; and the
    largest over the middle, within a unit of length of it."""
    centre = np.array(rind["centre"])
    arc = np.array(rind["arcLength"])
    bands = rind["bands"]
    middle = int(np.argmin(np.abs(arc - arc[-1] / 2)))
    along = centre[middle + 1] - centre[middle - 1]
    angle = math.atan2(along[1], along[0])
    turn = np.array([[math.cos(-angle), -math.sin(-angle)], [math.sin(-angle), math.cos(-angle)]])
    scale = radius * math.sqrt(2 * math.pi * bands)
    line = (centre - centre[middle]) @ turn.T / scale
    u = (arc - arc[middle]) / scale
    s, c = special.fresnel(u)
    best = None
    central = np.abs(u) <= 1.0
    for mirror in (1.0, -1.0):
        gaps = np.hypot(line[:, 0] - c, mirror * line[:, 1] - s)
        if best is None or gaps.max() < best[0]:
            best = (float(gaps.max()), float(gaps.mean()), float(gaps[central].max()))
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    figures = "--figures" in sys.argv
    failures = []
    distances = []
    for presses in (0, 4, 12, 36, 84):
        semi_axes, rind = flat_rind(tool, f"W*{presses}" if presses else "")
        radius = semi_axes[0]
        bands = rind["bands"]
        # The strip's length: the quadrature above, and the paper's 4 pi N
        # for a strip 1/N wide on the unit sphere, which is 4 e R here.
        expected = strip_length(radius, bands)
        if abs(rind["length"] - expected) > 1e-3 * expected:
            failures.append(f"{bands} bands: length {rind['length']:.6g}, expected {expected:.6g}")
        if abs(expected - 4 * bands * radius * math.cos(math.pi / (2 * bands))) > 1e-3 * expected:
            failures.append(f"{bands} bands: the closed form and the quadrature disagree")
        largest, mean, middle = distance_to_euler_spiral(radius, rind)
        distances.append((bands, largest, mean, middle))
        if figures:
            print(f"{bands} bands: length {rind['length']:.2f} (4eR = {4 * bands * radius:.0f}, "
                  f"quadrature {expected:.2f}), area {abs(rind['area']):.3f} (4 pi R^2 = {4 * math.pi * radius ** 2:.3f}), "
                  f"distance to the Euler spiral: largest {largest:.4f}, mean {mean:.4f}, "
                  f"largest within a unit of the middle {middle:.5f}")
    for a, b in zip(distances, distances[1:]):
        if not all(later < earlier for earlier, later in zip(a[1:], b[1:])):
            failures.append(f"the distance to the Euler spiral does not shrink from {a[0]} to {b[0]} bands: "
                            f"{a[1:]} -> {b[1:]}")
    # Near the middle the curvature is the Euler spiral's but for a part in
    # about e; what stays is the chords' shortfall on the arcs, 48 to a turn
    # whatever the bands: eight times the bands, half the distance at least.
    if not distances[-1][3] < distances[0][3] / 2:
        failures.append(f"within a unit of the middle: {distances[0][3]:.3g} at {distances[0][0]} bands, "
                        f"{distances[-1][3]:.3g} at {distances[-1][0]}")
    if failures:
        print("\n".join("FAIL: " + f for f in failures))
        sys.exit(1)
    print("eulerSpiralTest: the flat rind follows the closed forms and nears the Euler spiral")


if __name__ == "__main__":
    main()
