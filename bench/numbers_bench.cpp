// Formatting and parsing one million numbers through TString.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"

namespace {

// Measures turning doubles, ints and matrices into TString text and back. The inputs are two
// function-local statics, filled from fixed seeds on first use. Each benchmark fetches its input,
// and builds any text it is going to parse, before the timed loop, so generating data stays out of
// the timing. Every loop folds its results into a sum or a length total and hands that to
// DoNotOptimize, which keeps the compiler from dropping the conversions as unused.
constexpr int kCount = 1000000;

const std::vector<double>& doubles() {
    static const std::vector<double> values = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> d(-1000.0, 1000.0);
        std::vector<double> v(kCount);
        for (double& x : v)
            x = d(rng);
        // The cast truncates towards zero, so -3.7 becomes -3. This touches 250,000 values; the
        // other 750,000 stay as drawn.
        for (int i = 0; i < kCount; i += 4)  // LDraw-like values: many whole numbers
            v[static_cast<size_t>(i)] = static_cast<double>(static_cast<int>(v[static_cast<size_t>(i)]));
        return v;
    }();
    return values;
}

const std::vector<int>& ints() {
    static const std::vector<int> values = [] {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> d(-100000, 100000);
        std::vector<int> v(kCount);
        for (int& x : v)
            x = d(rng);
        return v;
    }();
    return values;
}

// Calls format once per value and keeps the order. The callable alone decides the text form, so a
// parse benchmark reads exactly what its lambda wrote.
template <class T, class F>
std::vector<TString> texts(const std::vector<T>& values, F format) {
    std::vector<TString> out;
    out.reserve(values.size());
    for (const T& v : values)
        out.push_back(format(v));
    return out;
}

void BM_FormatDoubles(benchmark::State& state) {
    const std::vector<double>& v = doubles();
    for (auto _ : state) {
        size_t total = 0;
        for (double x : v)
            total += static_cast<size_t>(TString(x, 4, true, true).length());
        benchmark::DoNotOptimize(total);
    }
    // iterations() is a 64-bit count, so the product does not overflow even after thousands of
    // passes.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatDoubles)->Unit(benchmark::kMillisecond);

// Unlike BM_FormatDoubles, which constructs a string per number, this appends 12 numbers to one
// growing string before starting the next.
void BM_AppendDoublesToLines(benchmark::State& state) {
    const std::vector<double>& v = doubles();
    for (auto _ : state) {
        size_t total = 0;
        TString line;
        for (int i = 0; i < kCount; ++i) {
            if (i % 12 == 0) {
                // Must come before the line is replaced, or the finished line's length is lost. At
                // i = 0 the line is still empty and adds nothing.
                total += static_cast<size_t>(line.length());
                line = TString("1 16");
            }
            line += u' ';
            line.appendFloat(v[static_cast<size_t>(i)], 6, true, true);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AppendDoublesToLines)->Unit(benchmark::kMillisecond);

void BM_ParseDoubles(benchmark::State& state) {
    const std::vector<TString> t = texts(doubles(), [](double x) { return TString(x, 4, true, true); });
    for (auto _ : state) {
        double sum = 0;
        for (const TString& s : t) {
            double d = 0;
            s.parseDouble(d, 0.0);
            sum += d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ParseDoubles)->Unit(benchmark::kMillisecond);

void BM_PopDoublesFromLines(benchmark::State& state) {
    // 12 numbers per line, as in a reference line
    std::vector<TString> lines;
    const std::vector<double>& v = doubles();
    for (int i = 0; i < kCount; i += 12) {
        TString line;
        // kCount is not a multiple of 12: the last line starts at 999,996, and the j < kCount test
        // ends it after 4 numbers instead of reading past the vector.
        for (int j = i; j < i + 12 && j < kCount; ++j) {
            line.appendFloat(v[static_cast<size_t>(j)], 4, true, true);
            line += u' ';
        }
        lines.push_back(line);
    }
    for (auto _ : state) {
        double sum = 0;
        for (const TString& l : lines) {
            // popDouble consumes the string it reads, so each pass works on a copy and the
            // prepared lines stay whole for the next one. The copy is part of the measured time.
            TString rest(l);
            double d = 0;
            while (rest.popDouble(d, 0.0))
                sum += d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PopDoublesFromLines)->Unit(benchmark::kMillisecond);

void BM_FormatInts(benchmark::State& state) {
    const std::vector<int>& v = ints();
    for (auto _ : state) {
        size_t total = 0;
        for (int x : v)
            total += static_cast<size_t>(TString(x).length());
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatInts)->Unit(benchmark::kMillisecond);

void BM_ParseInts(benchmark::State& state) {
    const std::vector<TString> t = texts(ints(), [](int x) { return TString(x); });
    for (auto _ : state) {
        long sum = 0;
        for (const TString& s : t) {
            int i = 0;
            s.parseInt(i, 0);
            sum += i;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ParseInts)->Unit(benchmark::kMillisecond);

void BM_MatrixRoundTrip(benchmark::State& state) {
    // one million numbers as 83,334 reference-line matrices written and read back
    const std::vector<double>& v = doubles();
    const int matrices = kCount / 12 + 1;
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < matrices; ++k) {
            TMatrix m;
            // The modulo keeps all 12 reads inside the vector. The last k, 83,333, would start at
            // 999,996 and run past the end; 999,996 % 999,988 makes it start at 8 instead.
            const double* p = &v[static_cast<size_t>((k * 12) % (kCount - 12))];
            m.set(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
            TMatrix back = ldrawMatrixText(m, 4).toMatrix(true, true);
            sum += back.m[3][0];
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts the numbers really converted, 83,334 * 12 = 1,000,008, slightly more than kCount.
    state.SetItemsProcessed(state.iterations() * matrices * 12);
}
BENCHMARK(BM_MatrixRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
