#pragma once
// Commands that build solid bricks on index-notation materials. Each returns
// 0 when the element was added to the model and -1 after its messages.

// An eight-node brick (2x2x2 Gauss points) on the material of the given tag.
int add_element_brick_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                            int node7, int node8, int material);

// An eight-node brick with noGPs Gauss points per direction.
int add_element_brick_8node_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2, int node3,
                                                            int node4, int node5, int node6, int node7, int node8,
                                                            int material);
