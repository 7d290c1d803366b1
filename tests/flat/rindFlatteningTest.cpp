// The rind laid flat along its spiral, against closed forms on a sphere and
// a spheroid: the flat line turns as the spiral turns within the surface
// (its geodesic curvature), the strip keeps its width across the spiral, and
// its area is the fruit's less the two polar caps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flat/rindFlattening.h"
#include "piConstant.h"

namespace {

// Area between a pole and the first curve of the spiral of e bands on a
// sphere of radius R: over a turn of longitude p the curve's polar angle
// rises from 0 to pi/e as p/(2e), so the cap is R^2 times the integral of
// 1 - cos(p/(2e)) over 0..2 pi, which is R^2 (2 pi - 2e sin(pi/e)).
double sphereCap(double radius, int bands) { return radius * radius * (2.0 * kPi - 2.0 * bands * std::sin(kPi / bands)); }

// Surface of the spheroid of equatorial semi-axis a and polar c < a.
double oblateArea(double a, double c)
{
    const double ecc = std::sqrt(1.0 - c * c / (a * a));
    return 2.0 * kPi * a * a * (1.0 + (1.0 - ecc * ecc) / ecc * std::atanh(ecc));
}

TEST(RindOnASphere, TurnsByTheSpiralsGeodesicCurvatureAndKeepsItsWidth)
{
    for (const int bands : {18, 36, 72}) {
        const double radius = 2.0;
        const int slices = 48;
        FlatRind flat;
        std::string error;
        ASSERT_TRUE(flattenRind(flat, radius, radius, radius, bands, slices, error)) << error;
        // The spiral at polar angle t = p/(2e) over longitude p on a sphere of
        // radius R: with a = dt/dp, its geodesic curvature is
        // cos t (sin^2 t + 2a^2) / (R (sin^2 t + a^2)^(3/2)), which is the
        // latitude circle's cot t / R when a is 0; the meridian chord between
        // two turns, a band apart, crosses the spiral at an angle whose sine
        // is sin t / sqrt(sin^2 t + a^2).
        const double a = 1.0 / (2.0 * bands), band = kPi / bands;
        for (std::size_t m = 1; m + 1 < flat.centre.size(); ++m) {
            const double u = flat.firstTurn + double(m) / slices, t = (u - 0.5) * band;
            const double s2 = std::sin(t) * std::sin(t);
            const double curvature = std::cos(t) * (s2 + 2.0 * a * a) / (radius * std::pow(s2 + a * a, 1.5));
            const double step = (flat.arcLength[m + 1] - flat.arcLength[m - 1]) / 2.0;
            EXPECT_NEAR(std::fabs(flat.turning[m]) / step, std::fabs(curvature), 2e-3 * std::fabs(curvature) + 1e-4)
                << bands << " bands, station " << m;
            const double width = 2.0 * radius * std::sin(band / 2.0) * std::sin(t) / std::sqrt(s2 + a * a);
            EXPECT_NEAR(flat.width[m], width, 2e-3 * width) << bands << " bands, station " << m;
            // Both edges half the width off the line.
            EXPECT_NEAR(std::hypot(flat.upper[m].x - flat.lower[m].x, flat.upper[m].y - flat.lower[m].y),
                        flat.width[m], 1e-9);
        }
        const double area = 4.0 * kPi * radius * radius - 2.0 * sphereCap(radius, bands);
        EXPECT_NEAR(std::fabs(outlineArea(flat.outline())), area, 2e-3 * area) << bands << " bands";
    }
}

TEST(RindOnASpheroid, CoversTheSurfaceLessItsCaps)
{
    // The flattened fruit (semi-axes 2, 1, 2), its caps as small as the
    // sphere's of the same band count, well within the tolerance.
    FlatRind flat;
    std::string error;
    ASSERT_TRUE(flattenRind(flat, 2.0, 1.0, 2.0, 36, 48, error)) << error;
    const double area = oblateArea(2.0, 1.0);
    EXPECT_NEAR(std::fabs(outlineArea(flat.outline())), area, 5e-3 * area);
}

TEST(RindFlattening, RefusesAStripOfNoSize)
{
    FlatRind flat;
    std::string error;
    EXPECT_FALSE(flattenRind(flat, 2.0, 2.0, 2.0, 2, 48, error));
    EXPECT_FALSE(flattenRind(flat, 0.0, 2.0, 2.0, 36, 48, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
