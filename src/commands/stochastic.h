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

// True after a message naming `command` when the model holds no random
// variable of the number: one whose statement was refused is said to be so.
bool random_variable_missing(const char* command, int RandomVariable_tag);

// Takes the variable out of the model and destroys it (random fields refer
// to variables by number only).
int remove_random_variable(int RandomVariable_tag);
// Computes the coefficients up to PC_order (0 to 6).
int Hermite_polynomial_chaos_expansion_random_variable(int RandomVariable_tag, double PC_order);
// Writes the computed expansion ("PC Coefficients", "PC") into hdf5_file,
// created anew; refused when the expansion was never computed.
int generate_Hermite_polynomial_chaos_expansion_file_random_variable(int RandomVariable_tag, std::string hdf5_file);
// Computes the expansion up to PC_order, then writes it.
int generate_Hermite_polynomial_chaos_expansion_file_random_variable_order(int RandomVariable_tag, double PC_order,
                                                                           std::string hdf5_file);

// Commands of the random fields: creating them (a correlation kernel with
// its length in metres, a dimension and an order, a random-field file, or
// files of marginal means, standard deviations and correlations), their
// membership, their Hermite polynomial-chaos Karhunen-Loeve expansion and
// its file, the mapping of their dimensions to global ones, the truncation
// of their polynomial-chaos terms and nodes with one DOF per physical DOF
// and term. Each returns 0, or -1 after a message (the script goes on).
int add_random_field_exponential(int RandomField_tag, double Correlation_length);
int add_random_field_gaussian(int RandomField_tag, double Correlation_length);
int add_random_field_triangular(int RandomField_tag, double Correlation_length);
int add_random_field_exponential_damped_cosine(int RandomField_tag, double Correlation_length);
int add_random_field_uncorrelated(int RandomField_tag);
int add_random_field_with_dimension_order(int RandomField_tag, double Dimension, double Order);
int add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(int RandomField_tag,
                                                                                      std::string hdf5_file);
int add_random_field_with_Hermite_polynomial_chaos_hdf5_file(int RandomField_tag, std::string hdf5_file);
int add_random_field_gaussian_marginal_and_correlation_input(int RandomField_tag, std::string marginal_mean_file,
                                                             std::string marginal_standard_deviation_file,
                                                             std::string correlation_file);
int add_random_field_lognormal_marginal_and_correlation_input(int RandomField_tag, std::string marginal_mean_file,
                                                              std::string marginal_standard_deviation_file,
                                                              std::string correlation_file);
int add_random_field_gamma_marginal_and_correlation_input(int RandomField_tag, std::string marginal_mean_file,
                                                          std::string marginal_standard_deviation_file,
                                                          std::string correlation_file);
// Takes the field out of the model and destroys it (its variables stay).
int remove_random_field(int RandomField_tag);
int add_random_variable_to_random_field(int RandomVariable_tag, int RandomField_tag);
int remove_random_variable_from_random_field(int RandomVariable_tag, int RandomField_tag);
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion(int RandomField_tag, double Dimension_num, double Order_num);
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order(int RandomField_tag, double Dimension_num,
                                                                    double Order_num,
                                                                    double correlation_kernel_inverse_order);
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_FE_nodes(int RandomField_tag, double Dimension_num,
                                                                             double Order_num,
                                                                             double correlation_kernel_inverse_order,
                                                                             double number_of_fe_nodes);
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_input(int RandomField_tag, double Dimension_num, double Order_num,
                                                                 std::string hdf5_file);
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_hdf5_input(int RandomField_tag, double Dimension_num,
                                                                               double Order_num,
                                                                               double correlation_kernel_inverse_order,
                                                                               std::string hdf5_file);
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_hdf5_input_FE_nodes(
    int RandomField_tag, double Dimension_num, double Order_num, double correlation_kernel_inverse_order, std::string hdf5_file,
    double number_of_fe_nodes);
int define_random_field_Karhunen_Loeve_dimension_as_global_dimension(int RandomField_tag, int LocalDimension_ID,
                                                                     int GlobalDimension_ID);
int define_random_field_Karhunen_Loeve_dimension_from_file(int RandomField_tag, std::string dimension_file);
int generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(int RandomField_tag,
                                                                                 std::string hdf5_file);
int set_random_field_polynomial_chaos_terms(int RandomField_tag, double polynomial_chaos_terms);
// A node of dofs x P DOFs, P the field's number of polynomial-chaos terms.
int add_node_PC_terms_from_random_field(int number, int dofs, int RF, double x, double y, double z);

// Commands of the products of polynomial-chaos bases. A triple product
// stored under a tag holds the table of nonzero E[Psi1_i Psi2_j Psi3_k] (key
// i, triplets j, k, value), and, when computed from fields, the variances of
// basis 1 and the three base sizes; a double product holds the table of
// matched terms (key j of the response basis, pair i of the input basis and
// E[Psi2_i^2]) and the response basis's E[Psi1_j^2]. Each returns 0, or -1
// after a message (the script goes on).
int add_triple_product_Hermite_polynomial_chaos(int TripleProduct_tag, int Randomfiled_tag1, int Randomfiled_tag2,
                                                int Randomfiled_tag3);
int add_double_product_Hermite_polynomial_chaos(int DoubleProduct_tag, int Randomfiled_tag1, int Randomfiled_tag2);
// Files of products (HDF5): the triple products of the full bases of the
// fields' dimensions and orders as the whole array, or of the bases the
// fields hold as their nonzero entries; the double products of the fields'
// whole bases. Readers store what a file holds under a tag.
int generate_triple_product_Hermite_polynomial_chaos_hdf5(int Randomfiled_tag1, int Randomfiled_tag2,
                                                          int Randomfiled_tag3, std::string hdf5_file);
int generate_triple_product_Hermite_polynomial_chaos_hdf5_sparse_representation(int Randomfiled_tag1,
                                                                                int Randomfiled_tag2,
                                                                                int Randomfiled_tag3,
                                                                                std::string hdf5_file);
int add_triple_product_from_hdf5_file(int TripleProduct_tag, std::string hdf5_file);
int add_triple_product_from_hdf5_file_sparse_representation(int TripleProduct_tag, std::string hdf5_file);
int generate_double_product_Hermite_polynomial_chaos_hdf5(int Randomfiled_tag1, int Randomfiled_tag2,
                                                          std::string hdf5_file);
int add_double_product_from_hdf5_file(int DoubleProduct_tag, std::string hdf5_file);

// Sensitivity dimension groups: the global dimensions of a random field, or
// the integers of a text file (one a line; lines whose first or second
// character is '/' are comments; a file that cannot be opened defines no
// group, and a number taken is refused).
int define_sensitivity_dimension_group_from_random_field(int Sensitivity_dimension_group, int RandomField_tag);
int define_sensitivity_dimension_group_from_file(int Sensitivity_dimension_group, std::string dimension_file);
// Sobol indices of one node's polynomial-chaos response (displacement and
// acceleration of DOF 1-3) read from a result file, at the output step of
// largest variance, per basis term and per sensitivity dimension group;
// written into a new HDF5 file. 0, or -1 after a message (missing field or
// file, a node, DOF or number of terms the file or the field does not have).
int sobol_sensitivity_analysis(int node_number, int dof, int random_field_number, std::string pc_coefficient_hdf5,
                               std::string output_hdf5);
// Writes one dataset (rank, dims, row-major data) into an existing HDF5 file,
// creating `group` first unless it is "/" or exists: type 0 as 32-bit ints,
// 1 as doubles, any other prints a message and writes nothing. 0, or -1
// when the library fails.
int write_flattened_data_into_hdf5(std::string file, std::string group, std::string dataset, const double* data,
                                   int rank, const unsigned long long* dims, int type);
int write_flattened_data_into_hdf5(std::string file, std::string group, std::string dataset, const int* data,
                                   int rank, const unsigned long long* dims, int type);
