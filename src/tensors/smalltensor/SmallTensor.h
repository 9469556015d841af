#ifndef VESK_TENSORS_SMALLTENSOR_SMALLTENSOR_H
#define VESK_TENSORS_SMALLTENSOR_SMALLTENSOR_H

#include <ostream>
#include <type_traits>

// Fixed-size tensors of rank 1, 2 and 4 over an element type T (float in the
// single-precision materials and bricks): the elements live inside the
// object, row-major (the last index runs fastest), zero when the tensor is
// made; copies copy every element and nothing is ever allocated. A tensor
// takes exactly its elements' bytes (a 3x3 tensor of floats 36): the state
// of a Gauss point is a few such tensors, and padding each to a 32-byte
// boundary would cost the single-precision material 40 % of its memory and
// gain no speed (measured with the single-precision brick's benchmark).
//
//   tensor1<T, N>            N elements, (i) at i
//   tensor2<T, M, N>         M*N elements, (i, j) at i*N + j
//   tensor4<T, I, J, K, L>   I*J*K*L elements, (i, j, k, l) at ((i*J + j)*K + k)*L + l
//
// Operations: element access, data(), the element-wise sum and difference of
// two tensors of one shape, and scaling by a scalar.
namespace smalltensor {

template <class T, int Size>
struct storage {
    static_assert(Size > 0, "a tensor has at least one element");
    static constexpr int size() { return Size; }

    T* data() { return v; }
    const T* data() const { return v; }

    T v[Size] = {};
};

template <class T, int N>
struct tensor1 : storage<T, N> {
    T& operator()(int i) { return this->v[i]; }
    const T& operator()(int i) const { return this->v[i]; }
};

template <class T, int M, int N>
struct tensor2 : storage<T, M * N> {
    static constexpr int rows = M;
    static constexpr int columns = N;
    T& operator()(int i, int j) { return this->v[i * N + j]; }
    const T& operator()(int i, int j) const { return this->v[i * N + j]; }
};

template <class T, int I, int J, int K, int L>
struct tensor4 : storage<T, I * J * K * L> {
    T& operator()(int i, int j, int k, int l) { return this->v[((i * J + j) * K + k) * L + l]; }
    const T& operator()(int i, int j, int k, int l) const { return this->v[((i * J + j) * K + k) * L + l]; }
};

// Any of the three shapes.
template <class X>
concept small_tensor = requires(X x) {
    { x.v[0] };
    { X::size() };
};

template <small_tensor X>
X& operator+=(X& a, const X& b) {
    for (int n = 0; n < X::size(); ++n) a.v[n] += b.v[n];
    return a;
}
template <small_tensor X>
X& operator-=(X& a, const X& b) {
    for (int n = 0; n < X::size(); ++n) a.v[n] -= b.v[n];
    return a;
}
template <small_tensor X, class S>
    requires std::is_arithmetic_v<S>
X& operator*=(X& a, S s) {
    for (int n = 0; n < X::size(); ++n) a.v[n] *= s;
    return a;
}
template <small_tensor X>
X operator+(X a, const X& b) {
    return a += b;
}
template <small_tensor X>
X operator-(X a, const X& b) {
    return a -= b;
}
template <small_tensor X, class S>
    requires std::is_arithmetic_v<S>
X operator*(X a, S s) {
    return a *= s;
}
template <small_tensor X, class S>
    requires std::is_arithmetic_v<S>
X operator*(S s, X a) {
    return a *= s;
}

// A line end, then each row: its values, each followed by a blank, and a
// line end.
template <class T, int M, int N>
std::ostream& operator<<(std::ostream& s, const tensor2<T, M, N>& t) {
    s << "\n";
    for (int i = 0; i < M; ++i) {
        for (int j = 0; j < N; ++j) s << t(i, j) << " ";
        s << "\n";
    }
    return s;
}

}  // namespace smalltensor

#endif
