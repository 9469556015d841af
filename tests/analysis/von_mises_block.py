"""A block of von Mises bricks for static runs whose step fails (the
failed step's advice, its test and its benchmark)."""


def block(nx, ny, nz, push, iterations, algorithm, test, tolerance, increment, hardening, solver):
    """Von Mises bricks of 1 m, nx x ny x nz, fixed at their base and pushed
    along x at their top (`push` kN in all), in one load-control stage."""
    node = lambda i, j, k: 1 + i + (nx + 1) * (j + (ny + 1) * k)
    s = ['model name "blk";',
         "add material No 1 type VonMises mass_density = 2000*kg/m^3 elastic_modulus = 10*MPa poisson_ratio = 0.3 "
         "von_mises_radius = 100*kPa kinematic_hardening_rate = %s isotropic_hardening_rate = 0*Pa;" % hardening]
    s += ["add node No %d at (%d*m, %d*m, %d*m) with 3 dofs;" % (node(i, j, k), i, j, k)
          for k in range(nz + 1) for j in range(ny + 1) for i in range(nx + 1)]
    e = 0
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                e += 1
                nodes = (node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1), node(i, j, k + 1), node(i + 1, j, k + 1),
                         node(i + 1, j + 1, k), node(i, j + 1, k), node(i, j, k), node(i + 1, j, k))
                s.append("add element No %d type 8NodeBrick with nodes (%s) use material No 1;"
                         % (e, ", ".join(map(str, nodes))))
    s += ["fix node No %d dofs all;" % node(i, j, 0) for j in range(ny + 1) for i in range(nx + 1)]
    s.append("define NDMaterial constitutive integration algorithm Backward_Euler "
             "yield_function_relative_tolerance = 1e-8 stress_relative_tolerance = 1e-8 maximum_iterations = 100;")
    s.append('new loading stage "push";')
    top = [node(i, j, nz) for j in range(ny + 1) for i in range(nx + 1)]
    s += ["add load No %d to node No %d type linear Fx = %.12g*kN;" % (n + 1, t, push / len(top))
          for n, t in enumerate(top)]
    s.append("define convergence test %s tolerance = %g maximum_iterations = %d;" % (test, tolerance, iterations))
    s += ["define algorithm %s;" % algorithm, "define solver %s;" % solver,
          "define load factor increment %r;" % increment,
          "simulate %d steps using static algorithm;" % round(1 / increment), "bye;"]
    return "\n".join(s) + "\n"
