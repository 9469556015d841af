/*
 * Prints arrays of rank 1, 2 and 4 as labelled text, reports an unknown constructor text on
 * standard error, and holds the explicit instantiations that the header declares extern. The
 * operator<< body is defined here, so other sources can link only against the element types and
 * ranks listed at the end. Rank 3 has no printed form.
 */
#include <iomanip>
#include <iostream>

#include "tensors/ltensor/Marray/Marray.h"

namespace ltensor {

void report_unknown_kind(const std::string& kind) {
  std::cerr << "Marray (rank 2) -- Unknown type " << kind << ". Defaulting to zero!!\n" << std::endl;
}

}  // namespace ltensor

template <class T, int R, class Base>
std::ostream& operator<<(std::ostream& os, const Marray<T, R, Base>& a) requires(R == 1 || R == 2 || R == 4) {
  // The digits set for the array's columns are given back with the stream.
  const std::streamsize kept = os.precision();
  if constexpr (R == 1) {
    os << "MArray1[" << a.get_dim1() << "] = " << std::endl << "\t[ " << std::endl;
    for (int i = 0; i < a.get_dim1(); ++i) {
      // The width applies to the next insertion only, so it is set again for each element, while
      // the precision persists until it is restored at the end.
      os << std::setw(8) << std::setprecision(4) << a(i) << " ";
      // Breaks the line after ten elements: i = 9, 19, 29.
      if (i % 10 == 9) os << std::endl;
    }
    os << std::endl << "\t]" << std::endl;
  } else if constexpr (R == 2) {
    os << "MArray2[" << a.get_dim1() << "," << a.get_dim2() << "] = " << std::endl << "\t[ " << std::endl;
    for (int i = 0; i < a.get_dim1(); ++i) {
      for (int j = 0; j < a.get_dim2(); ++j) os << std::setw(10) << std::setprecision(5) << a(i, j) << " ";
      os << std::endl;
    }
    os << "\t]" << std::endl;
  } else {
    os << "MArray4[" << a.get_dim1() << "," << a.get_dim2() << "," << a.get_dim3() << "," << a.get_dim4()
       << "] = " << std::endl << "\t[ " << std::endl;
    for (int i = 0; i < a.get_dim1(); ++i)
      for (int j = 0; j < a.get_dim2(); ++j) {
        os << "index(" << i << "," << j << ")" << std::endl << "\t[" << std::endl;
        for (int k = 0; k < a.get_dim3(); ++k) {
          for (int l = 0; l < a.get_dim4(); ++l)
            os << std::setw(8) << std::setprecision(4) << a(i, j, k, l) << " ";
          os << std::endl;
        }
        os << "\t]" << std::endl;
      }
  }
  os.precision(kept);
  return os;
}

// Each extern template in the header needs its definition here, or users of it fail to link.
// Members whose requires clause rejects the rank are left out of the instantiation.
template class TinyArray_base<double, 1>;
template class TinyArray_base<double, 2>;
template class TinyArray_base<double, 3>;
template class TinyArray_base<double, 4>;
template class TinyArray_base<int, 1>;
template class Marray<double, 1>;
template class Marray<double, 2>;
template class Marray<double, 3>;
template class Marray<double, 4>;
template class Marray<int, 1>;

template std::ostream& operator<< <double, 1, TinyArray_base<double, 1>>(std::ostream&, const Marray<double, 1>&);
template std::ostream& operator<< <double, 2, TinyArray_base<double, 2>>(std::ostream&, const Marray<double, 2>&);
template std::ostream& operator<< <double, 4, TinyArray_base<double, 4>>(std::ostream&, const Marray<double, 4>&);
template std::ostream& operator<< <int, 1, TinyArray_base<int, 1>>(std::ostream&, const Marray<int, 1>&);
