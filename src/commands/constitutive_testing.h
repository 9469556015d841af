#pragma once
// Material-point tests: one material of the model, chosen by its tag, driven
// along a prescribed strain or mixed stress-strain path with no element and no
// analysis; the response goes to plain-text files in the working directory.
// Each returns 0 after the test, -1 when the material is missing or an
// argument, an input file or a result file is refused, or the negative code of
// a step the material could not integrate (the material then keeps the state
// of the step before, and the result files hold the steps before).
#include <string>

// Mixed control on a three-dimensional material of the older or the
// index-notation interface, between plus and minus maximum_strain of the
// axial strain; "Results.zuvoutput", "Strain.zuvoutput" and
// "Stress.zuvoutput" are appended to. A plane-stress, Cosserat,
// single-precision or uniaxial material is refused with what it is.
int simulate_constitutive_testing_for_constant_p_triaxial(double strain_increment_size, double maximum_strain,
                                                          double number_of_times_reaching_maximum_strain, int material);
int simulate_constitutive_testing_for_drained_triaxial(double strain_increment_size, double maximum_strain,
                                                       double number_of_times_reaching_maximum_strain, int material);
int simulate_constitutive_testing_for_undrained_triaxial(double strain_increment_size, double maximum_strain,
                                                         double number_of_times_reaching_maximum_strain, int material);
int simulate_constitutive_testing_for_undrained_triaxial_stress_control(double strain_increment_size,
                                                                        double maximum_strain,
                                                                        double number_of_times_reaching_maximum_strain,
                                                                        int material);
int simulate_constitutive_testing_for_undrained_simple_shear(double strain_increment_size, double maximum_strain,
                                                             double number_of_times_reaching_maximum_strain, int material);

// Strain paths (and the stress-controlled pure shear) on the index-notation
// contract; "stress.zuvoutput" and "strain.zuvoutput" get one recorded value
// per line, the state after confinement first.
int simulate_constitutive_testing_for_pure_shear_with_strain_control(int tag, double confine_strain,
                                                                     double strain_incr, double max_strain,
                                                                     double number_of_incr);
int simulate_constitutive_testing_for_pure_shear_with_stress_control(int tag, double confine_strain,
                                                                     double stress_incr, double max_stress,
                                                                     double number_of_incr);
int simulate_constitutive_testing_for_uniaxial_strain(int tag, double confine_strain, double strain_incr,
                                                      double max_strain, double number_of_incr);
int simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(int tag, double strain_incr,
                                                                                   double max_strain,
                                                                                   double number_of_incr);
int simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(int tag, double confine_strain,
                                                                               double strain_incr,
                                                                               double number_of_incr);
int simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(int tag, double confine_strain,
                                                                            double strain_incr, double max_strain,
                                                                            double number_of_cycles);
int simulate_constitutive_testing_for_uniaxial_monotonic_strain(int tag, double confine_strain, double strain_incr,
                                                                double number_of_incr);
int simulate_constitutive_testing_for_uniaxial_cyclic_strain(int tag, double confine_strain, double strain_incr,
                                                             double max_strain, double number_of_cycles);

// Paths read from a file, after imposing the initial stress: single
// increments of a mixed-control test of the given type (0 to 5), or groups of
// six strain increment components (0,0) (1,1) (2,2) (0,1) (0,2) (1,2).
// "Stress.zuvoutput", "Strain.zuvoutput", "Energy.zuvoutput" and
// "Material_Output.zuvoutput" are created anew. The result is also stored in
// the analysis result flag.
int simulate_constitutive_testing_BardetLT_path(int MaterialNumber, int type, double scale_factor,
                                                std::string series_file, double sxx0, double syy0, double szz0,
                                                double sxy0, double sxz0, double syz0, int verbose_out);
int simulate_constitutive_testing_DirectStrain_path(int MaterialNumber, double scale_factor, std::string series_file,
                                                    double sxx0, double syy0, double szz0, double sxy0, double sxz0,
                                                    double syz0, int verbose_out);

// The material-point test of a stochastic uniaxial material: each data line
// of inc_strain_series_file (numbers separated by blanks, "//" comments) is
// one strain increment given by its polynomial-chaos coefficients; after each
// the material's stress and tangent coefficient lists are recorded, then
// written, one line per increment, to "probabilistic_stress_output.txt" and
// "probabilistic_stiff_output.txt" (both emptied first). The model's own
// material is driven and never committed. -1 after a message for a missing
// material or file, or an increment the material refuses (the lines before
// it are written).
int simulate_stochastic_constitutive_testing_material(int material_number, std::string inc_strain_series_file);
