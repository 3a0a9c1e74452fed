// numroots._core: the Python binding of numroots::systemZeros and of the Lyapunov front ends
// (solvers/solvers.hpp). numpy arrays of any memory order come in and are read through their
// strides straight into the workspaces; the arguments are checked here, with messages that
// name them, and the computation runs with the GIL released.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "lapack/lapack.hpp"
#include "numroots/zeros.hpp"
#include "solvers/solvers.hpp"

namespace py = pybind11;
using numroots::cplx;

namespace {

// numpy.linalg.LinAlgError with a message.
[[noreturn]] void throwLinAlgError(const std::string& message) {
    py::object cls = py::module_::import("numpy.linalg").attr("LinAlgError");
    PyErr_SetString(cls.ptr(), message.c_str());
    throw py::error_already_set();
}

std::string shapeText(const py::array& a) {
    std::string s = "(";
    for (py::ssize_t k = 0; k < a.ndim(); ++k) {
        if (k > 0) s += ", ";
        s += std::to_string(a.shape(k));
    }
    if (a.ndim() == 1) s += ",";
    return s + ")";
}

// A numeric array of any memory order (bool, integer, floating or complex numbers), float64
// or complex128 after conversion; anything else is a TypeError that names the argument.
struct Operand {
    py::array array;
    bool complex = false;
};

Operand numeric(const py::handle& obj, const char* name) {
    py::array a;
    try {
        a = py::array::ensure(obj);
    } catch (py::error_already_set&) {
        a = py::array();
    }
    if (!a) throw py::type_error(std::string(name) + " must be an array of numbers");
    const char kind = a.dtype().kind();
    if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f' && kind != 'c')
        throw py::type_error(std::string(name) + " must be an array of numbers, not of dtype " +
                             std::string(py::str(a.dtype())));
    Operand out;
    out.complex = kind == 'c';
    if (out.complex)
        out.array = py::array_t<cplx>::ensure(a);
    else
        out.array = py::array_t<double>::ensure(a);
    if (!out.array) throw py::type_error(std::string(name) + " cannot be read as numbers");
    return out;
}

// Entry (i, j) of a 2-D array (or entry i of a 1-D one, j = 0) through its strides.
template <class T>
struct View {
    const char* data = nullptr;
    py::ssize_t s0 = 0, s1 = 0;
    T operator()(py::ssize_t i, py::ssize_t j = 0) const {
        return *reinterpret_cast<const T*>(data + i * s0 + j * s1);
    }
};

template <class T>
View<T> view(const py::array& a) {
    View<T> v;
    v.data = static_cast<const char*>(a.data());
    v.s0 = a.ndim() > 0 ? a.strides(0) : 0;
    v.s1 = a.ndim() > 1 ? a.strides(1) : 0;
    return v;
}

// x, an array of operand op (op.array or a reshaped view of it), as complex128.
py::array complexArray(const Operand& op, const py::array& x) {
    return op.complex ? x : py::array(py::array_t<cplx>::ensure(x));
}

bool finite(double v) { return std::isfinite(v); }
bool finite(const cplx& v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

template <class T>
void requireFinite(const py::array& a, py::ssize_t rows, py::ssize_t cols, const char* name) {
    const View<T> v = view<T>(a);
    for (py::ssize_t j = 0; j < cols; ++j)
        for (py::ssize_t i = 0; i < rows; ++i)
            if (!finite(v(i, j)))
                throw py::value_error(std::string(name) + " has an infinite or NaN entry");
}

// The order n of the square A (0-D: 1 x 1).
py::ssize_t squareOrder(const py::array& a, const char* name) {
    if (a.ndim() == 0) return 1;
    if (a.ndim() != 2 || a.shape(0) != a.shape(1))
        throw py::value_error(std::string(name) + " must be a square matrix, not of shape " +
                              shapeText(a));
    if (a.shape(0) > 40000) throw py::value_error(std::string(name) + " is too large");
    return a.shape(0);
}

// A column of n entries: shape (n,), (n, 1), or () when n = 1. Returns the view's stride setup
// as a 2-D array reshaped when needed.
py::array columnOf(const py::array& a, py::ssize_t n, const char* name, const char* what) {
    const bool ok = (a.ndim() == 1 && a.shape(0) == n) ||
                    (a.ndim() == 2 && a.shape(0) == n && a.shape(1) == 1) ||
                    (a.ndim() == 0 && n == 1);
    if (!ok)
        throw py::value_error(std::string(name) + " must be " + what + " of " + std::to_string(n) +
                              " entries (A is " + std::to_string(n) + " x " + std::to_string(n) +
                              "), not of shape " + shapeText(a));
    return a;
}

bool isOneByOne(const py::array& a) {
    if (a.ndim() == 0) return true;
    for (py::ssize_t k = 0; k < a.ndim(); ++k)
        if (a.shape(k) != 1) return false;
    return true;
}

// Stride of a column/row vector given as 1-D, 2-D (n x 1 or 1 x n) or 0-D.
py::ssize_t vectorStride(const py::array& a) {
    if (a.ndim() == 0) return 0;
    if (a.ndim() == 1) return a.strides(0);
    return a.shape(0) == 1 && a.shape(1) != 1 ? a.strides(1) : a.strides(0);
}

double tolerance(const py::handle& tol) {
    if (PyBool_Check(tol.ptr()) || PyComplex_Check(tol.ptr()))
        throw py::type_error("tol must be a real number");
    double t;
    try {
        t = py::cast<double>(tol);
    } catch (py::cast_error&) {
        throw py::type_error("tol must be a real number");
    }
    if (!(t >= 0.0 && t <= 1.0))
        throw py::value_error("tol must lie between 0 and 1, not " + std::string(py::repr(tol)));
    return t;
}

// An array of doubles when every imaginary part is zero, of complex numbers otherwise.
py::array realWherePossible(const std::vector<cplx>& v) {
    bool real = true;
    for (const cplx& x : v)
        if (x.imag() != 0.0) real = false;
    const py::ssize_t count = static_cast<py::ssize_t>(v.size());
    if (real) {
        py::array_t<double> out(count);
        double* p = out.mutable_data();
        for (py::ssize_t t = 0; t < count; ++t) p[t] = v[t].real();
        return std::move(out);
    }
    py::array_t<cplx> out(count);
    cplx* p = out.mutable_data();
    for (py::ssize_t t = 0; t < count; ++t) p[t] = v[t];
    return std::move(out);
}

template <class T>
struct AlignedBuffer {
    static constexpr std::align_val_t kAlign{64};
    explicit AlignedBuffer(std::size_t count)
        : count_(count), data_(static_cast<T*>(::operator new(count * sizeof(T), kAlign))) {}
    ~AlignedBuffer() { ::operator delete(data_, kAlign); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    T* data() { return data_; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t t) { return data_[t]; }

private:
    std::size_t count_;
    T* data_;
};

template <class T>
py::tuple zerosOf(int n, const py::array& A, const py::array& b, const py::array& c,
                  const py::array& d, double tol) {
    const std::size_t ld = static_cast<std::size_t>(n) + 1;
    // Aligned to 64 bytes, so that an optimized BLAS (whose kernels may round differently
    // with the alignment of their operands) gives the same bits for the same data every call.
    AlignedBuffer<T> work(numroots::systemZerosWorkSize(n));
    // [d c; b A] straight into the workspace (leading dimension n + 1), used there in place.
    const View<T> a = view<T>(A);
    const char* bp = static_cast<const char*>(b.data());
    const char* cp = static_cast<const char*>(c.data());
    const py::ssize_t bs = vectorStride(b), cs = vectorStride(c);
    work[0] = *static_cast<const T*>(d.data());
    for (int t = 0; t < n; ++t) {
        work[1 + t] = *reinterpret_cast<const T*>(bp + t * bs);
        work[(t + 1) * ld] = *reinterpret_cast<const T*>(cp + t * cs);
    }
    if (A.ndim() == 0) {
        if (n == 1) work[ld + 1] = *static_cast<const T*>(A.data());
    } else {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) work[(j + 1) * ld + 1 + i] = a(i, j);
    }
    std::vector<cplx> z(n > 0 ? n : 1);
    int nz = 0, info = 0;
    cplx gain;
    {
        py::gil_scoped_release release;
        numroots::systemZeros(n, work.data() + ld + 1, static_cast<int>(ld), work.data() + 1, 1,
                              work.data() + ld, static_cast<int>(ld), work[0], tol, z.data(), &nz,
                              &gain, work.data(), work.size(), &info);
    }
    if (info == numroots::kZerosNotConverged)
        throwLinAlgError("the eigenvalue problem of the zeros did not converge");
    if (info != 0) throw std::runtime_error("numroots: systemZeros status " + std::to_string(info));
    z.resize(nz);
    py::object k = gain.imag() == 0.0 ? py::object(py::float_(gain.real())) : py::cast(gain);
    return py::make_tuple(realWherePossible(z), k);
}

// zeros(A, B, C, D, tol) -> (z, k) of a single-input single-output system.
py::tuple zeros(py::handle Aobj, py::handle Bobj, py::handle Cobj, py::handle Dobj,
                py::handle tolobj) {
    const Operand A = numeric(Aobj, "A"), B = numeric(Bobj, "B"), C = numeric(Cobj, "C"),
                  D = numeric(Dobj, "D");
    const py::ssize_t n = squareOrder(A.array, "A");
    // A multi-input or multi-output system is refused as such, before the shapes are judged.
    const py::array& b = B.array;
    const py::array& c = C.array;
    const py::array& d = D.array;
    const py::ssize_t inputs = b.ndim() == 2 ? b.shape(1) : 1;
    const py::ssize_t outputs = c.ndim() == 2 ? c.shape(0) : 1;
    if ((b.ndim() == 2 && b.shape(0) == n && inputs != 1) ||
        (c.ndim() == 2 && c.shape(1) == n && outputs != 1) ||
        (d.ndim() == 2 && (d.shape(0) != 1 || d.shape(1) != 1)))
        throw py::value_error(
            "zeros_gain takes a single-input single-output system, but B has " +
            std::to_string(inputs) + " columns, C " + std::to_string(outputs) +
            " rows and D shape " + shapeText(d) +
            "; ss2zpk(A, B, C, D, input=j) gives the zeros of every output for input j");
    // C is a row: (n,), (1, n) or () for n = 1.
    const bool cOk = (c.ndim() == 1 && c.shape(0) == n) ||
                     (c.ndim() == 2 && c.shape(0) == 1 && c.shape(1) == n) ||
                     (c.ndim() == 0 && n == 1);
    columnOf(b, n, "B", "a column");
    if (!cOk)
        throw py::value_error("C must be a row of " + std::to_string(n) + " entries (A is " +
                              std::to_string(n) + " x " + std::to_string(n) + "), not of shape " +
                              shapeText(c));
    if (!isOneByOne(d))
        throw py::value_error(
            "D must be a single number (shape (), (1,) or (1, 1)), not of shape " + shapeText(d));
    const double tol = tolerance(tolobj);
    const bool isComplex = A.complex || B.complex || C.complex || D.complex;
    const int ni = static_cast<int>(n);
    if (!isComplex) {
        requireFinite<double>(A.array, A.array.ndim() == 0 ? 1 : n, A.array.ndim() == 0 ? 1 : n,
                              "A");
        requireFinite<double>(b, b.ndim() == 0 ? 1 : n, 1, "B");
        requireFinite<double>(c.ndim() == 2 ? py::array(c.attr("T")) : c, c.ndim() == 0 ? 1 : n, 1,
                              "C");
        requireFinite<double>(d, 1, 1, "D");
        return zerosOf<double>(ni, A.array, b, c, d, tol);
    }
    const py::array Ac = complexArray(A, A.array), bc = complexArray(B, B.array),
                    cc = complexArray(C, C.array), dc = complexArray(D, D.array);
    requireFinite<cplx>(Ac, Ac.ndim() == 0 ? 1 : n, Ac.ndim() == 0 ? 1 : n, "A");
    requireFinite<cplx>(bc, bc.ndim() == 0 ? 1 : n, 1, "B");
    requireFinite<cplx>(cc.ndim() == 2 ? py::array(cc.attr("T")) : cc, cc.ndim() == 0 ? 1 : n, 1,
                        "C");
    requireFinite<cplx>(dc, 1, 1, "D");
    return zerosOf<cplx>(ni, Ac, bc, cc, dc, tol);
}

// The eigenvalues of A (LAPACK xGEEV, no vectors), real where all imaginary parts are zero.
template <class T>
py::array eigenvaluesOf(int n, const py::array& A) {
    std::vector<T> a(static_cast<std::size_t>(n) * n);
    const View<T> v = view<T>(A);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a[i + static_cast<std::size_t>(j) * n] = v(i, j);
    const int lda = n > 0 ? n : 1, one = 1;
    int info = 0;
    std::vector<cplx> w(n);
    {
        py::gil_scoped_release release;
        if constexpr (std::is_same_v<T, double>) {
            std::vector<double> wr(n), wi(n);
            double query = 0.0;
            int lwork = -1;
            dgeev_("N", "N", &n, a.data(), &lda, wr.data(), wi.data(), nullptr, &one, nullptr, &one,
                   &query, &lwork, &info, 1, 1);
            lwork = std::max(static_cast<int>(query), 4 * n > 1 ? 4 * n : 1);
            std::vector<double> work(lwork);
            dgeev_("N", "N", &n, a.data(), &lda, wr.data(), wi.data(), nullptr, &one, nullptr, &one,
                   work.data(), &lwork, &info, 1, 1);
            for (int t = 0; t < n; ++t) w[t] = cplx(wr[t], wi[t]);
        } else {
            cplx query = 0.0;
            int lwork = -1;
            std::vector<double> rwork(2 * static_cast<std::size_t>(n) + 1);
            zgeev_("N", "N", &n, a.data(), &lda, w.data(), nullptr, &one, nullptr, &one, &query,
                   &lwork, rwork.data(), &info, 1, 1);
            lwork = std::max(static_cast<int>(query.real()), 2 * n > 1 ? 2 * n : 1);
            std::vector<cplx> work(lwork);
            zgeev_("N", "N", &n, a.data(), &lda, w.data(), nullptr, &one, nullptr, &one,
                   work.data(), &lwork, rwork.data(), &info, 1, 1);
        }
    }
    if (info != 0) throwLinAlgError("the eigenvalues of A (the poles) did not converge");
    return realWherePossible(w);
}

// poles(A): the eigenvalues of the square A, checked.
py::array poles(py::handle Aobj) {
    const Operand A = numeric(Aobj, "A");
    const py::ssize_t n = squareOrder(A.array, "A");
    py::array a = A.array;
    if (a.ndim() == 0) a = a.attr("reshape")(1, 1);
    if (A.complex) {
        requireFinite<cplx>(a, n, n, "A");
        return eigenvaluesOf<cplx>(static_cast<int>(n), a);
    }
    requireFinite<double>(a, n, n, "A");
    return eigenvaluesOf<double>(static_cast<int>(n), a);
}

enum class Time { continuous, discrete };

template <class T>
py::array factorOf(Time time, int n, int m, const py::array& A, const py::array& B) {
    // Theirs A*X + X*A^H + B*B^H = 0 is ours with A^H and B^H (solvers/solvers.hpp).
    const View<T> a = view<T>(A), b = view<T>(B);
    auto conjugate = [](const T& x) -> T {
        if constexpr (std::is_same_v<T, cplx>)
            return std::conj(x);
        else
            return x;
    };
    const int ldn = n > 0 ? n : 1, ldm = m > 0 ? m : 1;
    std::vector<T> Ah(static_cast<std::size_t>(n) * n), Bh(static_cast<std::size_t>(m) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Ah[i + static_cast<std::size_t>(j) * n] = conjugate(a(j, i));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) Bh[i + static_cast<std::size_t>(j) * m] = conjugate(b(j, i));
    py::array_t<T, py::array::f_style> U({n, n});
    T* u = U.mutable_data();
    int info = 0;
    {
        py::gil_scoped_release release;
        if (time == Time::continuous)
            numroots::lyapunovFactorContinuousGeneral(n, m, Ah.data(), ldn, Bh.data(), ldm, u, ldn,
                                                      &info);
        else
            numroots::lyapunovFactorDiscreteGeneral(n, m, Ah.data(), ldn, Bh.data(), ldm, u, ldn,
                                                    &info);
    }
    switch (info) {
        case numroots::kSolved: return std::move(U);
        case numroots::kBoundaryEigenvalue:
            throwLinAlgError(time == Time::continuous
                                 ? "A has an eigenvalue on the imaginary axis (Re = 0): the "
                                   "Lyapunov operator is singular"
                                 : "A has an eigenvalue on the unit circle (modulus 1): the "
                                   "Stein operator is singular");
        case numroots::kUnstableEigenvalue:
            throwLinAlgError(time == Time::continuous
                                 ? "A is not stable: it has an eigenvalue with a positive real part"
                                 : "A is not stable: it has an eigenvalue of modulus above 1");
        case numroots::kSchurNotConverged:
            throwLinAlgError("the Schur factorization of A did not converge");
        case numroots::kNotFinite: throw py::value_error("A or B has an infinite or NaN entry");
        case numroots::kOutOfMemory: throw std::bad_alloc();
        default:
            throw std::runtime_error("numroots: Lyapunov front end status " + std::to_string(info));
    }
}

py::array lyapunovFactor(Time time, py::handle Aobj, py::handle Bobj) {
    const Operand A = numeric(Aobj, "A"), B = numeric(Bobj, "B");
    const py::ssize_t n = squareOrder(A.array, "A");
    py::array a = A.array;
    if (a.ndim() == 0) a = a.attr("reshape")(1, 1);
    py::array b = B.array;
    if (b.ndim() == 0 && n == 1) b = b.attr("reshape")(1, 1);
    if (b.ndim() == 1) b = b.attr("reshape")(b.shape(0), 1);
    if (b.ndim() != 2 || b.shape(0) != n)
        throw py::value_error("B must have " + std::to_string(n) + " rows (A is " +
                              std::to_string(n) + " x " + std::to_string(n) + "), not shape " +
                              shapeText(B.array));
    const py::ssize_t m = b.shape(1);
    if (m > 40000 || n * m > 400000000) throw py::value_error("B is too large");
    const bool isComplex = A.complex || B.complex;
    if (!isComplex) {
        requireFinite<double>(a, n, n, "A");
        requireFinite<double>(b, n, m, "B");
        return factorOf<double>(time, static_cast<int>(n), static_cast<int>(m), a, b);
    }
    const py::array ac = complexArray(A, a), bc = complexArray(B, b);
    requireFinite<cplx>(ac, n, n, "A");
    requireFinite<cplx>(bc, n, m, "B");
    return factorOf<cplx>(time, static_cast<int>(n), static_cast<int>(m), ac, bc);
}

// A 2-D operand (a scalar as 1 x 1) with its shape checked; rows < 0 or cols < 0: any.
py::array matrixOf(const Operand& op, py::ssize_t rows, py::ssize_t cols, const char* name,
                   const std::string& why) {
    py::array a = op.array;
    if (a.ndim() == 0) a = a.attr("reshape")(1, 1);
    if (a.ndim() != 2 || (rows >= 0 && a.shape(0) != rows) || (cols >= 0 && a.shape(1) != cols))
        throw py::value_error(std::string(name) + " must be " + why + ", not shape " +
                              shapeText(op.array));
    if (a.shape(0) * a.shape(1) > 400000000)
        throw py::value_error(std::string(name) + " is too large");
    return a;
}

// The solution scale*X that the solvers return, as X: where scale < 1, X itself overflows.
template <class T>
void unscale(py::array_t<T, py::array::f_style>& X, double scale) {
    if (scale == 1.0) return;
    T* x = X.mutable_data();
    for (py::ssize_t i = 0; i < X.size(); ++i) {
        x[i] /= scale;
        if (!finite(x[i]))
            throwLinAlgError("the solution overflows (its entries exceed the largest double)");
    }
}

[[noreturn]] void throwSolverStatus(int info, const char* what) {
    switch (info) {
        case numroots::kSingularOperator:
            throwLinAlgError(std::string("the ") + what +
                             " operator is singular to working precision");
        case numroots::kSchurNotConverged:
            throwLinAlgError("the Schur factorization did not converge");
        case numroots::kNotFinite:
            throw py::value_error("an argument has an infinite or NaN entry");
        case numroots::kOutOfMemory: throw std::bad_alloc();
        default: throw std::runtime_error("numroots: solver status " + std::to_string(info));
    }
}

// X of A*X + X*B = Q (scipy's solve_sylvester); with cond not null, the condition estimate
// of the operator too.
template <class T>
py::array sylvesterOf(int m, int n, const py::array& A, const py::array& B, const py::array& Q,
                      double* cond) {
    const View<T> a = view<T>(A), b = view<T>(B), q = view<T>(Q);
    const int ldm = m > 0 ? m : 1, ldn = n > 0 ? n : 1;
    std::vector<T> Af(static_cast<std::size_t>(m) * m), Bf(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) Af[i + static_cast<std::size_t>(j) * m] = a(i, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Bf[i + static_cast<std::size_t>(j) * n] = b(i, j);
    py::array_t<T, py::array::f_style> X({m, n});
    T* x = X.mutable_data();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) x[i + static_cast<std::size_t>(j) * m] = q(i, j);
    int info = 0;
    double scale = 1.0;
    {
        py::gil_scoped_release release;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, Af.data(), ldm, Bf.data(), ldn,
                                                x, ldm, &scale, cond, &info);
    }
    if (info != 0) throwSolverStatus(info, "Sylvester");
    unscale(X, scale);
    return std::move(X);
}

py::object sylvester(py::handle Aobj, py::handle Bobj, py::handle Qobj, bool withCond) {
    const Operand A = numeric(Aobj, "A"), B = numeric(Bobj, "B"), Q = numeric(Qobj, "Q");
    const py::array a = matrixOf(A, -1, -1, "A", "a square matrix");
    const py::ssize_t m = squareOrder(a, "A");
    const py::array b = matrixOf(B, -1, -1, "B", "a square matrix");
    const py::ssize_t n = squareOrder(b, "B");
    const py::array q = matrixOf(Q, m, n, "Q",
                                 std::to_string(m) + " x " + std::to_string(n) + " (A is " +
                                     std::to_string(m) + " x " + std::to_string(m) + ", B " +
                                     std::to_string(n) + " x " + std::to_string(n) + ")");
    if (!(A.complex || B.complex || Q.complex)) {
        requireFinite<double>(a, m, m, "A");
        requireFinite<double>(b, n, n, "B");
        requireFinite<double>(q, m, n, "Q");
        double cond = 0.0;
        py::array X = sylvesterOf<double>(static_cast<int>(m), static_cast<int>(n), a, b, q,
                                          withCond ? &cond : nullptr);
        if (withCond) return py::make_tuple(X, cond);
        return std::move(X);
    }
    const py::array ac = complexArray(A, a), bc = complexArray(B, b), qc = complexArray(Q, q);
    requireFinite<cplx>(ac, m, m, "A");
    requireFinite<cplx>(bc, n, n, "B");
    requireFinite<cplx>(qc, m, n, "Q");
    double cond = 0.0;
    py::array X = sylvesterOf<cplx>(static_cast<int>(m), static_cast<int>(n), ac, bc, qc,
                                    withCond ? &cond : nullptr);
    if (withCond) return py::make_tuple(X, cond);
    return std::move(X);
}

// X of A*X + X*A^H = Q (continuous, scipy's solve_continuous_lyapunov) or A*X*A^H - X + Q = 0
// (discrete, scipy's solve_discrete_lyapunov): ours with trans 'C', Q negated in continuous
// time.
template <class T>
py::array lyapunovSolutionOf(Time time, int n, const py::array& A, const py::array& Q) {
    const View<T> a = view<T>(A), q = view<T>(Q);
    const int ldn = n > 0 ? n : 1;
    std::vector<T> Af(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Af[i + static_cast<std::size_t>(j) * n] = a(i, j);
    py::array_t<T, py::array::f_style> X({n, n});
    T* x = X.mutable_data();
    const double sign = time == Time::continuous ? -1.0 : 1.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) x[i + static_cast<std::size_t>(j) * n] = sign * q(i, j);
    int info = 0;
    double scale = 1.0;
    {
        py::gil_scoped_release release;
        if (time == Time::continuous)
            numroots::lyapunovSolutionContinuousGeneral('C', n, Af.data(), ldn, x, ldn, &scale,
                                                        &info);
        else
            numroots::lyapunovSolutionDiscreteGeneral('C', n, Af.data(), ldn, x, ldn, &scale,
                                                      &info);
    }
    if (info != 0) throwSolverStatus(info, time == Time::continuous ? "Lyapunov" : "Stein");
    unscale(X, scale);
    return std::move(X);
}

py::array lyapunovSolution(Time time, py::handle Aobj, py::handle Qobj) {
    const Operand A = numeric(Aobj, "A"), Q = numeric(Qobj, "Q");
    const py::array a = matrixOf(A, -1, -1, "A", "a square matrix");
    const py::ssize_t n = squareOrder(a, "A");
    const py::array q =
        matrixOf(Q, n, n, "Q", std::to_string(n) + " x " + std::to_string(n) + " as A is");
    if (!(A.complex || Q.complex)) {
        requireFinite<double>(a, n, n, "A");
        requireFinite<double>(q, n, n, "Q");
        return lyapunovSolutionOf<double>(time, static_cast<int>(n), a, q);
    }
    const py::array ac = complexArray(A, a), qc = complexArray(Q, q);
    requireFinite<cplx>(ac, n, n, "A");
    requireFinite<cplx>(qc, n, n, "Q");
    return lyapunovSolutionOf<cplx>(time, static_cast<int>(n), ac, qc);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "numroots' compiled core: see the numroots package for the documented functions.";
    m.def("zeros", &zeros, py::arg("A"), py::arg("B"), py::arg("C"), py::arg("D"), py::arg("tol"),
          "zeros(A, B, C, D, tol) -> (z, k): the zeros and gain of a SISO system (checked).");
    m.def("poles", &poles, py::arg("A"), "poles(A) -> the eigenvalues of A (LAPACK xGEEV).");
    m.def(
        "lyapchol",
        [](py::handle A, py::handle B) { return lyapunovFactor(Time::continuous, A, B); },
        py::arg("A"), py::arg("B"), "lyapchol(A, B) -> R, A X + X A^H + B B^H = 0, X = R^H R.");
    m.def(
        "dlyapchol",
        [](py::handle A, py::handle B) { return lyapunovFactor(Time::discrete, A, B); },
        py::arg("A"), py::arg("B"), "dlyapchol(A, B) -> R, A X A^H - X + B B^H = 0, X = R^H R.");
    m.def("solve_sylvester", &sylvester, py::arg("A"), py::arg("B"), py::arg("Q"),
          py::arg("return_cond") = false,
          "solve_sylvester(A, B, Q, return_cond=False) -> X, or (X, cond) with the condition "
          "estimate; A X + X B = Q.");
    m.def(
        "lyap", [](py::handle A, py::handle Q) { return lyapunovSolution(Time::continuous, A, Q); },
        py::arg("A"), py::arg("Q"), "lyap(A, Q) -> X, A X + X A^H = Q.");
    m.def(
        "dlyap", [](py::handle A, py::handle Q) { return lyapunovSolution(Time::discrete, A, Q); },
        py::arg("A"), py::arg("Q"), "dlyap(A, Q) -> X, A X A^H - X + Q = 0.");
}
