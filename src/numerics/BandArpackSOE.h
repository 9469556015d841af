#ifndef VESK_NUMERICS_BANDARPACKSOE_H
#define VESK_NUMERICS_BANDARPACKSOE_H

#include <memory>
#include <type_traits>

#include "numerics/EigenSOE.h"
#include "numerics/MassProduct.h"

class BandArpackSolver;

// A = K - shift M in LAPACK general band storage (KL extra rows for the fill
// of the LU factors): entry (i, j) at A[KL + KU + i - j + j * LDAB], with
// LDAB = 2 KL + KU + 1. The mass matrix is never stored: M x comes from the
// analysis model element by element.
class BandArpackSOE : public EigenSOE {
public:
    // model: the analysis model (its FE elements and DOF groups give M x), or
    // any MassProduct.
    template <class Model>
    BandArpackSOE(BandArpackSolver& theSolver, Model& model, double shift = 0.0)
        : BandArpackSOE(theSolver, makeMassProduct(model), shift) {}
    ~BandArpackSOE() override;

    int setSize(Graph& theGraph) override;
    int addA(const Matrix& m, const ID& id, double fact = 1.0) override;
    int addM(const Matrix& m, const ID& id, double fact = 1.0) override;
    void zeroA() override;
    void zeroM() override {}
    virtual int getNumEqn() const { return size; }
    virtual double getShift() { return shift; }

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // y = M x.
    void massTimes(const Vector& x, Vector& y) { massProduct->multiply(x, y); }
    int getKL() const { return numSubD; }
    int getKU() const { return numSuperD; }

private:
    friend class BandArpackSolver;

    struct BorrowedMassProduct : MassProduct {
        explicit BorrowedMassProduct(MassProduct& p) : product(p) {}
        void multiply(const Vector& x, Vector& y) override { product.multiply(x, y); }
        MassProduct& product;
    };

    template <class Model>
    static std::unique_ptr<MassProduct> makeMassProduct(Model& model) {
        if constexpr (std::is_base_of_v<MassProduct, Model>)
            return std::make_unique<BorrowedMassProduct>(model);
        else
            return std::make_unique<ModelMassProduct<Model>>(model);
    }

    BandArpackSOE(BandArpackSolver& theSolver, std::unique_ptr<MassProduct> product, double shift);

    int size = 0;
    int numSubD = 0;    // KL
    int numSuperD = 0;  // KU
    std::unique_ptr<double[]> A;
    long capacityA = 0;
    double shift;
    std::unique_ptr<MassProduct> massProduct;
};

#endif
