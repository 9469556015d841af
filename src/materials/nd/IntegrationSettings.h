#ifndef VESK_MATERIALS_ND_INTEGRATIONSETTINGS_H
#define VESK_MATERIALS_ND_INTEGRATIONSETTINGS_H

#include <string>

// How an elastoplastic model integrates its stress over a strain increment:
// the method and its tolerances and limits. A material receives a settings
// object when it is made and reads it at every strain increment; its copies
// read the same object. The integration-algorithm commands write the
// process-wide default (processDefault), which every material made without
// settings of its own reads, so a command given after the materials were
// made still reaches them all.
struct IntegrationSettings {
    // 0 not set, 1 Forward_Euler, 2 Backward_Euler, 3 Backward_Euler_Subincrement,
    // 4 Forward_Euler_Subincrement, 5 Backward_Euler_LineSearch.
    int method = 0;
    double f_relative_tol = -1.0;       // yield-surface tolerance of the implicit methods
    double stress_relative_tol = -1.0;  // stress-residual tolerance of the implicit methods
    int n_max_iterations = 0;           // implicit iterations; sub-increments of method 4
    double allowed_subincrement = 0.01; // sub-increment size of method 3
    int line_search_max_iter = 0;       // method 5
    double line_search_beta = 0.0;      // method 5
    double line_search_eta = 0.0;       // method 5
    // A model that can report its iterations (residuals, Jacobians) prints
    // them on standard output when set; no command sets it.
    bool verbose = false;

    static constexpr int kLastMethod = 5;

    // The iteration limit and the two tolerances that a statement giving
    // none of them leaves in force where no statement has given them yet
    // (the start values above let no iteration succeed).
    static constexpr int kWorkingIterations = 100;
    static constexpr double kWorkingTolerance = 1e-8;

    // The settings the integration-algorithm commands write.
    static IntegrationSettings& processDefault();

    // The name of method 1 to 5 as the statements write it; null for any
    // other number.
    static const char* methodName(int method);
    // The statement that chooses method 1 to 5 with the settings it takes
    // ("..." in place of each value).
    static std::string statement(int method);

    // Empty when a material that integrates with the methods of `offered`
    // (bit m set for method m) can integrate with these settings. Otherwise
    // why not, naming the statement that supplies what is missing: no method
    // chosen, a method the material does not offer (followed by `reason`
    // when given), or a method without the tolerances, iteration limit or
    // sub-increments it needs.
    std::string refusal(unsigned offered, const char* reason = nullptr) const;
};

#endif
