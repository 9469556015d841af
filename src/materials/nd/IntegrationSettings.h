#ifndef VESK_MATERIALS_ND_INTEGRATIONSETTINGS_H
#define VESK_MATERIALS_ND_INTEGRATIONSETTINGS_H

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

    // The settings the integration-algorithm commands write.
    static IntegrationSettings& processDefault();
};

#endif
