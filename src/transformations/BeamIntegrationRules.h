#ifndef VESK_TRANSFORMATIONS_BEAMINTEGRATIONRULES_H
#define VESK_TRANSFORMATIONS_BEAMINTEGRATIONRULES_H

#include "transformations/BeamIntegration.h"

// The constant tables of one rule: for each supported count n, n locations
// on [-1, 1] in ascending order and their n weights (summing to 2 within the
// precision of the constants).
struct BeamRuleTable {
    static constexpr int maxPoints = 10;
    const char* name;          // what Print writes, "Lobatto"
    const char* className;     // "LobattoBeamIntegration"
    int classTag;
    int minPoints;
    double locations[maxPoints + 1][maxPoints];  // row n holds the n-point rule
    double weights[maxPoints + 1][maxPoints];
    // Written on every table call with an unsupported count (null: silent).
    const char* countMessage;
    BeamIntegration* (*make)();
};

// A beam integration rule read from its constant tables: the table of the
// asked count is copied into the caller's array and mapped in place from
// [-1, 1] to [0, 1] (location (x + 1) / 2, weight w / 2).
class TabulatedBeamIntegration : public BeamIntegration {
public:
    explicit TabulatedBeamIntegration(const BeamRuleTable& table)
        : BeamIntegration(table.classTag), table(&table) {}

    void getSectionLocations(int numSections, double length, double* locations) override;
    void getSectionWeights(int numSections, double length, double* weights) override;
    BeamIntegration* getCopy() override { return table->make(); }
    void Print(std::ostream& s, int flag = 0) override;

    int getMinSections() const override { return table->minPoints; }
    int getMaxSections() const override { return BeamRuleTable::maxPoints; }

protected:
    void printUnsupportedCount(std::ostream& err, int numSections) const override;

private:
    // Copies and maps one table row; nothing for an unsupported count.
    void copyMapped(int numSections, const double (&rows)[BeamRuleTable::maxPoints + 1][BeamRuleTable::maxPoints],
                    double offset, double* out) const;

    const BeamRuleTable* table;
};

// Gauss-Lobatto points, both ends included, 2 to 10 sections.
class LobattoBeamIntegration final : public TabulatedBeamIntegration {
public:
    static const int classTag;
    LobattoBeamIntegration();
};

// Gauss-Legendre points, 1 to 10 sections.
class LegendreBeamIntegration final : public TabulatedBeamIntegration {
public:
    static const int classTag;
    LegendreBeamIntegration();
};

// Gauss-Radau points with end I included, 1 to 10 sections.
class RadauBeamIntegration final : public TabulatedBeamIntegration {
public:
    static const int classTag;
    RadauBeamIntegration();
};

// Closed Newton-Cotes points (equally spaced, both ends), 2 to 10 sections.
class NewtonCotesBeamIntegration final : public TabulatedBeamIntegration {
public:
    static const int classTag;
    NewtonCotesBeamIntegration();
};

#endif
