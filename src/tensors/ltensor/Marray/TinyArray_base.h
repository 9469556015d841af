#pragma once

#include <climits>
#include <cstdint>
#include <new>

// Storage of a dense array of rank R (1 to 4): one contiguous block of elements,
// the strides (kept from the LAST index to the first) and the dimensions in index order.
//
// Arrays whose element count fits the inline capacity (3, 3x3, 3x3x3 and 3x3x3x3
// tensors, and short vectors of up to nine entries) keep their elements inside the
// object, so creating, copying and assigning strains, stresses and stiffness tensors
// never touches the heap. Larger arrays own one heap block. Arrays are plain values:
// every copy owns its own elements.
template <class T, int R>
class TinyArray_base {
  static_assert(R >= 1 && R <= 4, "arrays have rank 1 to 4");

 public:
  static constexpr int inline_capacity = R <= 2 ? 9 : (R == 3 ? 27 : 81);

  TinyArray_base() noexcept { clear_shape(); }

  TinyArray_base(const TinyArray_base& o) {
    clear_shape();
    if (o.size_ == 0) return;
    acquire(o.size_);
    take_shape_and_values(o);
  }

  TinyArray_base(TinyArray_base&& o) noexcept {
    clear_shape();
    steal_or_copy(o);
  }

  virtual ~TinyArray_base() { release(); }

  // Takes over the source's shape and values. An empty source empties the target
  // (the strides stay as they were); a buffer of the same element count is reused.
  TinyArray_base& operator=(const TinyArray_base& o) {
    if (this == &o) return *this;
    if (o.size_ == 0) {
      become_empty();
      return *this;
    }
    if (data_ == nullptr) {
      acquire(o.size_);
    } else if (size_ != o.size_) {
      release();
      acquire(o.size_);
    }
    take_shape_and_values(o);
    return *this;
  }

  TinyArray_base& operator=(TinyArray_base&& o) noexcept {
    if (this == &o) return *this;
    if (o.on_heap()) {
      release();
      steal_or_copy(o);
      return *this;
    }
    if (o.size_ == 0) {
      become_empty();
      return *this;
    }
    if (data_ != nullptr && size_ != o.size_) release();
    if (data_ == nullptr) data_ = inline_;  // the source fits inline, so does the copy
    take_shape_and_values(o);
    o.become_empty();
    return *this;
  }

  // Dimension of index position q (0-based: 0 is the first index).
  [[gnu::always_inline]] int get_dim(int q) const { return dim_[q]; }
  int get_dim1() const { return dim_[0]; }
  int get_dim2() const requires(R >= 2) { return dim_[1]; }
  int get_dim3() const requires(R >= 3) { return dim_[2]; }
  int get_dim4() const requires(R >= 4) { return dim_[3]; }
  // Stride of index position q (0-based: 0 is the first index).
  int get_stride(int q) const { return stride_[R - 1 - q]; }
  // Number of elements, the product of the dimensions.
  int get_size() const { return size_; }
  // The elements in storage order; null for an empty array.
  T* data() { return data_; }
  const T* data() const { return data_; }

 protected:
  // Gives the array the dimensions d (row-major strides) and a buffer for their
  // product, for use by constructors on an empty array. A negative dimension or a
  // product beyond 32 bits fails like an allocation of invalid length.
  void shape_row_major(const long* d) {
    std::int64_t count = 1;
    for (int q = 0; q < R; ++q) {
      if (d[q] < 0 || d[q] > INT_MAX) throw std::bad_array_new_length();
      count *= d[q];
      if (count > INT_MAX) throw std::bad_array_new_length();
    }
    int stride = 1;
    for (int q = R - 1; q >= 0; --q) {
      dim_[q] = static_cast<int>(d[q]);
      stride_[R - 1 - q] = stride;
      stride *= dim_[q];
    }
    size_ = static_cast<int>(count);
    if (size_ > 0) acquire(size_);
  }

  T* data_;
  int stride_[R];  // stride_[0] belongs to the last index
  int dim_[R];
  int size_;

 private:
  bool on_heap() const { return data_ != nullptr && data_ != inline_; }

  void clear_shape() noexcept {
    data_ = nullptr;
    size_ = 0;
    for (int q = 0; q < R; ++q) stride_[q] = dim_[q] = 0;
  }

  // A buffer for n > 0 elements on an array that holds none.
  void acquire(int n) { data_ = n <= inline_capacity ? inline_ : new T[n]; }

  void release() noexcept {
    if (on_heap()) delete[] data_;
    data_ = nullptr;
  }

  void become_empty() noexcept {
    release();
    size_ = 0;
    for (int q = 0; q < R; ++q) dim_[q] = 0;
  }

  void take_shape_and_values(const TinyArray_base& o) {
    size_ = o.size_;
    for (int q = 0; q < R; ++q) dim_[q] = o.dim_[q];
    for (int n = 0; n < size_; ++n) data_[n] = o.data_[n];
    for (int q = 0; q < R; ++q) stride_[q] = o.stride_[q];
  }

  // For an array that holds no buffer: takes the source's heap block, or copies its
  // inline elements; the source is left empty.
  void steal_or_copy(TinyArray_base& o) noexcept {
    if (o.on_heap()) {
      data_ = o.data_;
      o.data_ = nullptr;
      size_ = o.size_;
      for (int q = 0; q < R; ++q) {
        dim_[q] = o.dim_[q];
        stride_[q] = o.stride_[q];
      }
    } else if (o.size_ > 0) {
      data_ = inline_;
      take_shape_and_values(o);
    }
    o.become_empty();
  }

  T inline_[inline_capacity];
};
