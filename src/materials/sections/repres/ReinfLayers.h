#ifndef VESK_MATERIALS_SECTIONS_REPRES_REINFLAYERS_H
#define VESK_MATERIALS_SECTIONS_REPRES_REINFLAYERS_H

#include <ostream>
#include <vector>

#include "numerics/Vector.h"

// One reinforcing bar: material, diameter, area and the position (y, z) of
// its centre.
class ReinfBar {
public:
    ReinfBar();
    ReinfBar(double area, int materialID, const Vector& position);
    virtual ~ReinfBar() = default;

    // Also sets the area to pi d^2 / 4.
    void setDiameter(double d);
    void setArea(double a) { area = a; }
    void setMaterial(int id) { materialID = id; }
    void setPosition(const Vector& p) { position = p; }
    double getDiameter() const { return diameter; }
    double getArea() const { return area; }
    int getMaterial() const { return materialID; }
    const Vector& getPosition() const { return position; }
    virtual void Print(std::ostream& s, int flag = 0) const;

private:
    int materialID = 0;
    double diameter = 0.0;
    double area = 0.0;
    Vector position{2};
};

// A layer of equal bars of one material; each bar becomes one fibre.
class ReinfLayer {
public:
    virtual ~ReinfLayer() = default;
    virtual void setNumReinfBars(int n) = 0;
    virtual void setMaterialID(int id) = 0;
    virtual void setReinfBarDiameter(double d) = 0;
    virtual void setReinfBarArea(double a) = 0;
    virtual int getNumReinfBars() const = 0;
    virtual int getMaterialID() const = 0;
    virtual double getReinfBarDiameter() const = 0;
    virtual double getReinfBarArea() const = 0;
    virtual ReinfLayer* getCopy() const = 0;
    // The bars with their positions and the layer's bar area (material and
    // diameter stay 0); none (empty) for fewer than one bar.
    virtual std::vector<ReinfBar> getReinfBars() const = 0;
    virtual void Print(std::ostream& s, int flag = 0) const = 0;
};

// What every layer holds: the number of bars, their material, diameter and
// area.
class EqualBarLayer : public ReinfLayer {
public:
    void setNumReinfBars(int n) override { numBars = n; }
    void setMaterialID(int id) override { materialID = id; }
    // Also sets the bar area to pi d^2 / 4.
    void setReinfBarDiameter(double d) override;
    void setReinfBarArea(double a) override { barArea = a; }
    int getNumReinfBars() const override { return numBars; }
    int getMaterialID() const override { return materialID; }
    double getReinfBarDiameter() const override { return barDiameter; }
    double getReinfBarArea() const override { return barArea; }

protected:
    EqualBarLayer(int materialID, int numBars, double barArea)
        : numBars(numBars), materialID(materialID), barArea(barArea) {}
    // The Print lines every layer shares, after its type.
    void printBars(std::ostream& s, const char* type) const;

    int numBars = 0;
    int materialID = 0;
    double barDiameter = 0.0;
    double barArea = 0.0;
};

// Bars evenly spread along a line, the first at the initial position and
// the last at the final one; a single bar at the midpoint.
class StraightReinfLayer : public EqualBarLayer {
public:
    StraightReinfLayer();
    StraightReinfLayer(int materialID, int numBars, double barArea, const Vector& initialPosition,
                       const Vector& finalPosition);

    void setInitialPosition(const Vector& p) { initial = p; }
    void setFinalPosition(const Vector& p) { final = p; }
    const Vector& getInitialPosition() const { return initial; }
    const Vector& getFinalPosition() const { return final; }

    ReinfLayer* getCopy() const override;
    std::vector<ReinfBar> getReinfBars() const override;
    void Print(std::ostream& s, int flag = 0) const override;

private:
    Vector initial{2};
    Vector final{2};
};

// Bars evenly spread along an arc of a circle, from the initial to the final
// angle (degrees, from y toward z); a single bar at the initial angle.
class CircReinfLayer : public EqualBarLayer {
public:
    CircReinfLayer();
    CircReinfLayer(int materialID, int numBars, double barArea, const Vector& centre, double radius,
                   double initialAngle, double finalAngle);
    // A full circle: n bars 360/n degrees apart from angle 0.
    CircReinfLayer(int materialID, int numBars, double barArea, const Vector& centre, double radius);

    const Vector& getCenterPosition() const { return centre; }
    double getArcRadius() const { return radius; }
    double getInitAngle() const { return angle1; }
    double getFinalAngle() const { return angle2; }

    ReinfLayer* getCopy() const override;
    std::vector<ReinfBar> getReinfBars() const override;
    void Print(std::ostream& s, int flag = 0) const override;

private:
    Vector centre{2};
    double radius = 0.0;
    double angle1 = 0.0, angle2 = 0.0;
};

std::ostream& operator<<(std::ostream& s, const ReinfLayer& layer);

#endif
