#pragma once
// Commands of the random variables: creating them (Gaussian, lognormal from
// the variable's own or from its logarithm's mean and standard deviation,
// gamma from mean and standard deviation or from shape and scale, Weibull),
// each with a location (metres) or without ("_plain"); removing them;
// computing their marginal Hermite polynomial-chaos expansion and writing it
// to an HDF5 file. Each returns 0, or -1 after a message on the error stream
// (the script goes on); progress lines go to standard output.
#include <string>

int add_random_variable_gaussian(int RandomVariable_tag, double Gaussian_mean, double Gaussian_std, double loc_x,
                                 double loc_y, double loc_z);
int add_random_variable_gaussian_plain(int RandomVariable_tag, double Gaussian_mean, double Gaussian_std);
int add_random_variable_lognormal(int RandomVariable_tag, double marginal_mean, double marginal_std, double loc_x,
                                  double loc_y, double loc_z);
int add_random_variable_lognormal_plain(int RandomVariable_tag, double marginal_mean, double marginal_std);
int add_random_variable_lognormal_lognormalpara(int RandomVariable_tag, double Lognormal_mean, double Lognormal_std,
                                                double loc_x, double loc_y, double loc_z);
int add_random_variable_lognormal_lognormalpara_plain(int RandomVariable_tag, double Lognormal_mean,
                                                      double Lognormal_std);
int add_random_variable_gamma_marginal_mean_variance_parameter(int RandomVariable_tag, double marginal_mean,
                                                               double marginal_std, double loc_x, double loc_y,
                                                               double loc_z);
int add_random_variable_gamma_marginal_mean_variance_parameter_plain(int RandomVariable_tag, double marginal_mean,
                                                                     double marginal_std);
int add_random_variable_gamma_shape_scale_parameter(int RandomVariable_tag, double shape_parameter,
                                                    double scale_parameter, double loc_x, double loc_y, double loc_z);
int add_random_variable_gamma_shape_scale_parameter_plain(int RandomVariable_tag, double shape_parameter,
                                                          double scale_parameter);
int add_random_variable_weibull(int RandomVariable_tag, double shape_parameter, double scale_parameter, double loc_x,
                                double loc_y, double loc_z);
int add_random_variable_weibull_plain(int RandomVariable_tag, double shape_parameter, double scale_parameter);

// Takes the variable out of the model and destroys it (random fields refer
// to variables by number only).
int remove_random_variable(int RandomVariable_tag);
// Computes the coefficients up to PC_order (0 to 6).
int Hermite_polynomial_chaos_expansion_random_variable(int RandomVariable_tag, int PC_order);
// Writes the computed expansion ("PC Coefficients", "PC") into hdf5_file,
// created anew; refused when the expansion was never computed.
int generate_Hermite_polynomial_chaos_expansion_file_random_variable(int RandomVariable_tag, std::string hdf5_file);
// Computes the expansion up to PC_order, then writes it.
int generate_Hermite_polynomial_chaos_expansion_file_random_variable_order(int RandomVariable_tag, int PC_order,
                                                                           std::string hdf5_file);
