#ifndef VESK_MATERIALS_ELASTOPLASTIC_EVOLVINGVARIABLE_H
#define VESK_MATERIALS_ELASTOPLASTIC_EVOLVINGVARIABLE_H

// The internal variables of an elastoplastic material: the base of one
// variable (its trial, committed and saved values) and the holder of all the
// variables of one material.
//
// A variable class derives from EvolvingVariable<double or Tensor2, Self> and
// supplies:
//   static constexpr const char* name;             for output and tests
//   value_type getDerivative(m, sigma, vars) const; its rate per unit plastic
//       multiplier for the flow direction m at the stress sigma (vars is the
//       holder, for variables that read their siblings)
//   void rateJacobian(m, sigma, vars, dh_dm, dh_dsigma, dh_dq) const;
//       the derivatives of that rate: with respect to m (size x 9), and the
//       direct partials with respect to the stress (size x 9) and to the
//       holder's generalized vector (size x holder size), both zeroed by the
//       caller and left zero where the rate does not depend on them. A variable
//       without it can only be integrated explicitly.
//   static constexpr const char* className;        for the restart messages
//   void record(RecordIO&)                          its restart record: one
//       Vector of its constants and its current and committed values, from
//       which the base gives sendSelf and receiveSelf
// and may supply
//   void evolve(dLambda, depsilon, m, sigma, vars)  in place of a += dLambda h
//   double freeEnergyIncrement() const              plastic free energy stored
//       between the committed and the trial value (0 when absent)
//
// The holder keeps its variables by value, so a material copies them with
// itself, and every component reads them through the holder it is given.

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"
#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/NDMaterialLT.h"

namespace elastoplastic {

// A record entry kept for the layout of earlier files: sent as 0, not read.
inline auto reservedZero() {
    return RecordIO::computed([] { return 0.0; }, [](double) {});
}

template <class T>
struct ValueTraits;
template <>
struct ValueTraits<double> {
    static constexpr int size = 1;
    static void write(const double& a, double* out) { out[0] = a; }
    static void read(const double* in, double& a) { a = in[0]; }
    static const double* data(const double& a) { return &a; }
};
template <>
struct ValueTraits<Tensor2> {
    static constexpr int size = 9;
    static void write(const Tensor2& a, double* out) {
        for (int i = 0; i < 9; ++i) out[i] = a.v[i];
    }
    static void read(const double* in, Tensor2& a) {
        for (int i = 0; i < 9; ++i) a.v[i] = in[i];
    }
    static const double* data(const Tensor2& a) { return a.v; }
};

}  // namespace elastoplastic

template <class T, class Derived>
class EvolvingVariable : public elastoplastic::RecordedComponent<Derived, elastoplastic::failedSendingVariable> {
public:
    using value_type = T;
    static constexpr int size = elastoplastic::ValueTraits<T>::size;

    EvolvingVariable() = default;
    explicit EvolvingVariable(const T& initial) : a(initial), a_committed(initial) {}

    const T& getValue() const { return a; }
    const T& getCommittedValue() const { return a_committed; }
    void setValue(const T& value) { a = value; }

    void commit() { a_committed = a; }
    void revert() { a = a_committed; }

    // current value, committed value
    T a{};
    T a_committed{};
};

namespace elastoplastic {

template <class V, class Vars>
concept HasCustomEvolve = requires(V& v, const Tensor2& t, const Vars& vars) { v.evolve(1.0, t, t, t, vars); };

// A variable set by the strain increment of a step rather than by the
// plastic multiplier (a void ratio following the volume change).
template <class V>
concept FollowsStrain = requires(V& v, const Tensor2& t) { v.followStrain(t); };

template <class V>
concept HasFreeEnergy = requires(const V& v) {
    { v.freeEnergyIncrement() } -> std::convertible_to<double>;
};

// A variable that can soften past what its model admits says so in words
// (empty while its trial value is admissible).
template <class V>
concept HasStrengthCheck = requires(const V& v) {
    { v.strengthLost() } -> std::convertible_to<std::string>;
};

template <class V, class Vars>
concept HasRateJacobian = requires(const V& v, const Tensor2& t, const Vars& vars, Mat<V::size, 9>& a,
                                   Mat<V::size, Vars::size>& b) { v.rateJacobian(t, t, vars, a, a, b); };

}  // namespace elastoplastic

template <class... EVs>
class MaterialInternalVariables {
    template <class V>
    static constexpr int indexOf() {
        constexpr bool same[] = {std::is_same_v<V, EVs>...};
        for (int i = 0; i < int(sizeof...(EVs)); ++i)
            if (same[i]) return i;
        return -1;
    }
    // Generalized order: the scalar variables in list order, then the tensor
    // variables in list order.
    template <int I>
    static constexpr int offsetAt() {
        constexpr int sizes[] = {EVs::size...};
        int offset = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool scalars = pass == 0;
            for (int i = 0; i < int(sizeof...(EVs)); ++i) {
                if ((sizes[i] == 1) != scalars) continue;
                if (i == I) return offset;
                offset += sizes[i];
            }
        }
        return -1;
    }

public:
    static constexpr int count = sizeof...(EVs);
    // Length of the generalized vector of internal values.
    static constexpr int size = (EVs::size + ... + 0);
    using Q = elastoplastic::Vec<size>;

    MaterialInternalVariables() = default;
    explicit MaterialInternalVariables(EVs... v) : vars(std::move(v)...) {}

    // Whether V is one of the variables.
    template <class V>
    static constexpr bool holds() {
        return indexOf<V>() >= 0;
    }
    template <class V>
    static constexpr int offset() {
        static_assert(indexOf<V>() >= 0, "not a variable of this material");
        return offsetAt<indexOf<V>()>();
    }
    template <class V>
    V& get() {
        return std::get<V>(vars);
    }
    template <class V>
    const V& get() const {
        return std::get<V>(vars);
    }
    template <int I>
    auto& at() {
        return std::get<I>(vars);
    }
    template <int I>
    const auto& at() const {
        return std::get<I>(vars);
    }

    // Whether every variable gives the derivatives of its rate, so that the
    // implicit integrations can be used.
    static constexpr bool implicitCapable() {
        return (elastoplastic::HasRateJacobian<EVs, MaterialInternalVariables> && ... && true);
    }

    void commit() {
        each([](auto& v) { v.commit(); });
    }
    void revert() {
        each([](auto& v) { v.revert(); });
    }
    // Trial values from the committed ones: the start of every step.
    void resetToCommitted() {
        each([](auto& v) { v.revert(); });
    }

    void pack(Q& q) const {
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            elastoplastic::ValueTraits<typename V::value_type>::write(v.a, q.v + offsetAt<I>());
        });
    }
    void unpack(const Q& q) {
        eachIndexedMutable([&]<int I>(auto& v) {
            using V = std::decay_t<decltype(v)>;
            elastoplastic::ValueTraits<typename V::value_type>::read(q.v + offsetAt<I>(), v.a);
        });
    }

    // The committed values in the generalized order, and back (the trial
    // values then equal to them).
    void packCommitted(Q& q) const {
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            elastoplastic::ValueTraits<typename V::value_type>::write(v.a_committed, q.v + offsetAt<I>());
        });
    }
    void setCommitted(const Q& q) {
        eachIndexedMutable([&]<int I>(auto& v) {
            using V = std::decay_t<decltype(v)>;
            elastoplastic::ValueTraits<typename V::value_type>::read(q.v + offsetAt<I>(), v.a_committed);
            v.a = v.a_committed;
        });
    }

    // The places in a generalized vector where each tensor variable's nine
    // values start, ascending, into places; their count.
    static constexpr int tensorPlaces(int* places) {
        constexpr int sizes[] = {EVs::size...};
        int n = 0;
        [&]<int... I>(std::integer_sequence<int, I...>) {
            ((sizes[I] == 9 ? void(places[n++] = offsetAt<I>()) : void()), ...);
        }(std::make_integer_sequence<int, count>{});
        std::sort(places, places + n);
        return n;
    }

    // Makes the tensor entries of a generalized vector exactly symmetric.
    static void symmetrise(Q& q) {
        constexpr int sizes[] = {EVs::size...};
        [&]<int... I>(std::integer_sequence<int, I...>) {
            ((sizes[I] == 9 ? ClassicElastoplasticityGlobals::enforceSymmetry(q.v + offsetAt<I>()) : void()), ...);
        }(std::make_integer_sequence<int, count>{});
    }

    // Each variable in list order: a += dLambda h(m, sigma), or its own
    // evolve. A variable sees the ones before it already moved.
    void evolve(double dLambda, const elastoplastic::Tensor2& depsilon, const elastoplastic::Tensor2& m,
                const elastoplastic::Tensor2& sigma) {
        eachIndexedMutable([&]<int I>(auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (elastoplastic::HasCustomEvolve<V, MaterialInternalVariables>) {
                v.evolve(dLambda, depsilon, m, sigma, *this);
            } else {
                const typename V::value_type h = v.getDerivative(m, sigma, *this);
                if constexpr (V::size == 1) v.a += dLambda * h;
                else elastoplastic::axpy(v.a, dLambda, h);
            }
        });
    }

    // The variables that follow the strain increment depsilon of the step
    // from their committed values.
    void followStrain(const elastoplastic::Tensor2& depsilon) {
        each([&](auto& v) {
            if constexpr (elastoplastic::FollowsStrain<std::decay_t<decltype(v)>>) v.followStrain(depsilon);
        });
    }
    static constexpr bool followsStrain() { return (elastoplastic::FollowsStrain<EVs> || ... || false); }

    // The generalized rate vector h(m, sigma).
    void rates(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2& sigma, Q& h) const {
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            const typename V::value_type r = v.getDerivative(m, sigma, *this);
            elastoplastic::ValueTraits<typename V::value_type>::write(r, h.v + offsetAt<I>());
        });
    }

    // Total derivatives of the rates, given the derivatives of the flow
    // direction with respect to the stress (dm_dsigma) and to the
    // generalized internal values (dm_dq):
    //   dh/dsigma = dh/dm dm_dsigma + direct, dh/dq = dh/dm dm_dq + direct.
    void rateJacobian(const elastoplastic::Tensor2& m, const elastoplastic::Tensor4& dm_dsigma,
                      const elastoplastic::Mat<9, size>& dm_dq, const elastoplastic::Tensor2& sigma,
                      elastoplastic::Mat<size, 9>& dh_dsigma, elastoplastic::Mat<size, size>& dh_dq) const
        requires(implicitCapable())
    {
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            constexpr int n = V::size;
            constexpr int o = offsetAt<I>();
            elastoplastic::Mat<n, 9> dm, ds;
            elastoplastic::Mat<n, size> dq;
            v.rateJacobian(m, sigma, *this, dm, ds, dq);
            const elastoplastic::Mat<n, 9> viaM_s = dm * dm_dsigma;
            const elastoplastic::Mat<n, size> viaM_q = dm * dm_dq;
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < 9; ++c) dh_dsigma(o + r, c) = viaM_s(r, c) + ds(r, c);
                for (int c = 0; c < size; ++c) dh_dq(o + r, c) = viaM_q(r, c) + dq(r, c);
            }
        });
    }

    // The first variable whose trial value softened past what its model
    // admits, told in words; empty where none did.
    std::string strengthLost() const {
        std::string said;
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (elastoplastic::HasStrengthCheck<V>)
                if (said.empty()) said = v.strengthLost();
        });
        return said;
    }

    // Plastic free-energy density stored between the committed and the trial values.
    double freeEnergyIncrement() const {
        double sum = 0.0;
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (elastoplastic::HasFreeEnergy<V>) sum += v.freeEnergyIncrement();
        });
        return sum;
    }

    // Each variable's own record in list order, as items of a material's
    // record: the first that fails (with its own message) fails the record.
    void record(RecordIO& r) {
        eachIndexedMutable([&]<int I>(auto& v) { r.object(v); });
    }

    // The trial value of variable `index` in list order, for output and tests.
    InternalVariableView view(int index) const {
        InternalVariableView result;
        eachIndexed([&]<int I>(const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if (I == index)
                result = {V::name, V::size, elastoplastic::ValueTraits<typename V::value_type>::data(v.a)};
        });
        return result;
    }

private:
    template <class F>
    void each(F&& f) {
        std::apply([&](auto&... v) { (f(v), ...); }, vars);
    }
    template <class F>
    void eachIndexed(F&& f) const {
        eachIndexedImpl(f, std::make_integer_sequence<int, count>{});
    }
    template <class F, int... I>
    void eachIndexedImpl(F& f, std::integer_sequence<int, I...>) const {
        (f.template operator()<I>(std::get<I>(vars)), ...);
    }
    template <class F>
    void eachIndexedMutable(F&& f) {
        eachIndexedMutableImpl(f, std::make_integer_sequence<int, count>{});
    }
    template <class F, int... I>
    void eachIndexedMutableImpl(F& f, std::integer_sequence<int, I...>) {
        (f.template operator()<I>(std::get<I>(vars)), ...);
    }

    std::tuple<EVs...> vars;
};

namespace elastoplastic {

// The current value of the variable of type V in a holder: what a yield
// function or a flow reads of the holder it is given.
template <class V, class Vars>
const typename V::value_type& current(const Vars& vars) {
    return vars.template get<V>().a;
}

}  // namespace elastoplastic

#endif
