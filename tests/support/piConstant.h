// Pi in double precision, for the tests' closed-form geometry: worked out
// apart from the mesh code's own constant, so a wrong digit there shows.
#pragma once

constexpr double kPi = 3.14159265358979323846;
