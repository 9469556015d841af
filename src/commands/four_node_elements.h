#pragma once
// Commands that build the four-node shells on shell sections (the two MITC4
// shells and the nonlinear DKGQ shell) and the four-node plane
// quadrilateral. Each looks up its material or section, builds the element,
// checks its nodes (each present, with 6 DOFs for a shell, 3 for the
// quadrilateral) and its geometry (four distinct corners in order around a
// convex quadrilateral: a positive Jacobian determinant at every Gauss
// point; the quadrilateral's nodes also counter-clockwise in the plane it
// lies in) before the element joins the model: 0 when it was added, -1
// after the messages, the element not kept.

// A ShellMITC4 (the second: a NewShellMITC4) on an elastic membrane-plate
// section of the element's number, made from the material's Young's modulus,
// Poisson's ratio and density and the thickness, and added to the model's
// sections before the element (it stays there when the element is refused).
// ShellMITC4 takes an elastic isotropic material of the older interface or,
// when that interface has no material of the number, the elastic isotropic
// material of the index-notation one (linear_elastic_isotropic_3d);
// NewShellMITC4 takes the latter.
int add_element_shell_MITC4(int number, int node1, int node2, int node3, int node4, double thickness, int material);
int add_element_shell_NewMITC4(int number, int node1, int node2, int node3, int node4, double thickness,
                               int material);
// A ShellNLDKGQ on copies of a shell section (eight deformations) of the model.
int add_element_shell_NLDKGQ(int number, int node1, int node2, int node3, int node4, int section_number);
// A FourNodeQuad on plane-stress copies ("PlaneStress2D") of a material of
// the older interface, of the given thickness (the second: thickness 1, for
// materials whose stresses are already forces per unit length, such as the
// layered plane-stress material); no pressure, density or body forces.
int add_element_fourNodeQuad(int number, int node1, int node2, int node3, int node4, double thickness, int material);
int add_element_NonlinearFourNodeQuad(int number, int node1, int node2, int node3, int node4, int material);
