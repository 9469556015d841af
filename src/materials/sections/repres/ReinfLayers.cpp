/*
 * Places the bars of straight and circular reinforcing layers and computes bar areas from
 * diameters. A layer stores only its count, bar data and geometry; getReinfBars works out the
 * positions anew on each call, so setters take effect on the next one. The bars it returns carry
 * position and area, and the material has to be taken from the layer.
 */
#include "materials/sections/repres/ReinfLayers.h"

#include <cmath>

namespace {
constexpr double pi = 3.141592653589793;

Vector point(double y, double z) {
    Vector p(2);
    p(0) = y;
    p(1) = z;
    return p;
}
}  // namespace

ReinfBar::ReinfBar() = default;

ReinfBar::ReinfBar(double area, int materialID, const Vector& position)
    : materialID(materialID), area(area), position(position) {}

// A diameter of 20 gives an area of 314.16. The link runs one way: setArea afterwards replaces the
// area and leaves the diameter as it is.
void ReinfBar::setDiameter(double d) {
    diameter = d;
    area = d * pi * d * 0.25;
}

void ReinfBar::Print(std::ostream& s, int) const {
    s << "\nReinforcing Bar area: " << area;
    s << "\nMaterial ID: " << materialID;
    s << "\nDiameter: " << diameter;
    s << "\nArea: " << area;
    s << "\nPosition: " << position;
}

// The area follows the latest of this call and setReinfBarArea, since both write barArea.
void EqualBarLayer::setReinfBarDiameter(double d) {
    barDiameter = d;
    barArea = d * pi * d * 0.25;
}

void EqualBarLayer::printBars(std::ostream& s, const char* type) const {
    s << "\nReinforcing Layer type:  " << type;
    s << "\nMaterial ID: " << materialID;
    s << "\nReinf. bar diameter: " << barDiameter;
    s << "\nReinf. bar area: " << barArea;
}

// With a count of 0 the layer yields no bars until setNumReinfBars is called.
StraightReinfLayer::StraightReinfLayer() : EqualBarLayer(0, 0, 0.0) {}

StraightReinfLayer::StraightReinfLayer(int materialID, int numBars, double barArea, const Vector& initialPosition,
                                       const Vector& finalPosition)
    : EqualBarLayer(materialID, numBars, barArea), initial(initialPosition), final(finalPosition) {}

ReinfLayer* StraightReinfLayer::getCopy() const {
    return new StraightReinfLayer(materialID, numBars, barArea, initial, final);
}

std::vector<ReinfBar> StraightReinfLayer::getReinfBars() const {
    std::vector<ReinfBar> bars;
    if (numBars < 1) return bars;
    // One bar is handled apart because the spacing below divides by numBars - 1, which would be 0.
    if (numBars == 1) {
        bars.emplace_back(barArea, 0, point((initial(0) + final(0)) * 0.5, (initial(1) + final(1)) * 0.5));
        return bars;
    }
    // n bars leave n - 1 gaps: four bars from y = 0 to y = 12 are 4 apart, at 0, 4, 8 and 12.
    const double dy = (final(0) - initial(0)) / (numBars - 1), dz = (final(1) - initial(1)) / (numBars - 1);
    bars.reserve(numBars);
    for (int k = 0; k < numBars; ++k) bars.emplace_back(barArea, 0, point(initial(0) + k * dy, initial(1) + k * dz));
    return bars;
}

void StraightReinfLayer::Print(std::ostream& s, int) const {
    printBars(s, "Straight");
    s << "\nInitial Position: " << initial;
    s << "\nFinal Position: " << final;
}

CircReinfLayer::CircReinfLayer() : EqualBarLayer(0, 0, 0.0) {}

CircReinfLayer::CircReinfLayer(int materialID, int numBars, double barArea, const Vector& centre, double radius,
                               double initialAngle, double finalAngle)
    : EqualBarLayer(materialID, numBars, barArea), centre(centre), radius(radius), angle1(initialAngle),
      angle2(finalAngle) {}

// The final angle stops one spacing short of 360, since an end at 360 would put the last bar on
// the first. Four bars give 270, and getReinfBars spreads them over three gaps of 90 degrees: 0,
// 90, 180 and 270. angle1 keeps its default of 0.
CircReinfLayer::CircReinfLayer(int materialID, int numBars, double barArea, const Vector& centre, double radius)
    : EqualBarLayer(materialID, numBars, barArea), centre(centre), radius(radius),
      angle2(numBars > 0 ? 360.0 - 360.0 / numBars : 0.0) {}

ReinfLayer* CircReinfLayer::getCopy() const {
    // Both stored angles are passed on, so a full circle is copied as the arc it was turned into,
    // without deriving the final angle again.
    return new CircReinfLayer(materialID, numBars, barArea, centre, radius, angle1, angle2);
}

// A single bar lies at the initial angle, like the first bar of a longer
// layer.
std::vector<ReinfBar> CircReinfLayer::getReinfBars() const {
    std::vector<ReinfBar> bars;
    if (numBars < 1) return bars;
    const double theta0 = pi * angle1 / 180.0;
    // A zero step for a single bar avoids dividing by 0. Three bars from 0 to 180 degrees step by
    // 90; with radius 10 they lie at (10, 0), (0, 10) and (-10, 0) from the centre.
    const double dtheta = numBars > 1 ? (pi * angle2 / 180.0 - theta0) / (numBars - 1) : 0.0;
    bars.reserve(numBars);
    for (int k = 0; k < numBars; ++k) {
        const double theta = theta0 + k * dtheta;
        bars.emplace_back(barArea, 0, point(centre(0) + radius * std::cos(theta), centre(1) + radius * std::sin(theta)));
    }
    return bars;
}

void CircReinfLayer::Print(std::ostream& s, int) const {
    printBars(s, "Circ");
    s << "\nCenter Position: " << centre;
    s << "\nArc Radius: " << radius;
    s << "\nInitial angle: " << angle1;
    s << "\nFinal angle: " << angle2;
}

// Print is virtual, so this one operator writes the output of whichever concrete layer it is
// given.
std::ostream& operator<<(std::ostream& s, const ReinfLayer& layer) {
    layer.Print(s, 0);
    return s;
}
