// SPDX-License-Identifier: GPL-3.0-or-later
// perna_fit_evaluation: fits the stronger computer's evaluation of a position
// cut short, a logistic model of the chance to win, to the lines perna-sim
// writes with --positions ("game result feature..."). Prints the weights to paste
// into mind/lookahead.cpp and the fit's log loss on held-out games.
//
//   perna-sim --map short --games 20000 --positions p.txt
//   perna_fit_evaluation p.txt
//
// No intercept: the features are one player's less the other's, so the
// model gives the two players chances that add up to one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
  double result = 0;
  std::vector<double> x;
};

double Sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

double LogLoss(const std::vector<Sample>& data, const std::vector<double>& w) {
  double loss = 0;
  for (const Sample& s : data) {
    double z = 0;
    for (size_t i = 0; i < w.size(); ++i) z += w[i] * s.x[i];
    const double p = std::clamp(Sigmoid(z), 1e-12, 1 - 1e-12);
    loss -= s.result * std::log(p) + (1 - s.result) * std::log(1 - p);
  }
  return data.empty() ? 0 : loss / static_cast<double>(data.size());
}

// Solves a x = b by Gaussian elimination with partial pivoting.
std::vector<double> Solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (size_t c = n; c-- > 0;) {
    double v = b[c];
    for (size_t k = c + 1; k < n; ++k) v -= a[c][k] * x[k];
    x[c] = v / a[c][c];
  }
  return x;
}

// Maximum likelihood by Newton's method, with a little ridge so that a
// feature that never varies leaves the system solvable.
std::vector<double> Fit(const std::vector<Sample>& data, size_t n) {
  std::vector<double> w(n, 0.0);
  for (int iteration = 0; iteration < 25; ++iteration) {
    std::vector<std::vector<double>> h(n, std::vector<double>(n, 0.0));
    std::vector<double> g(n, 0.0);
    for (const Sample& s : data) {
      double z = 0;
      for (size_t i = 0; i < n; ++i) z += w[i] * s.x[i];
      const double p = Sigmoid(z);
      const double v = p * (1 - p);
      for (size_t i = 0; i < n; ++i) {
        g[i] += (s.result - p) * s.x[i];
        for (size_t k = 0; k < n; ++k) h[i][k] += v * s.x[i] * s.x[k];
      }
    }
    for (size_t i = 0; i < n; ++i) {
      h[i][i] += 1e-6 * static_cast<double>(data.size());
      g[i] -= 1e-6 * static_cast<double>(data.size()) * w[i];
    }
    const std::vector<double> step = Solve(h, g);
    double change = 0;
    for (size_t i = 0; i < n; ++i) {
      w[i] += step[i];
      change = std::max(change, std::abs(step[i]));
    }
    if (change < 1e-9) break;
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: perna_fit_evaluation POSITIONS\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "perna_fit_evaluation: cannot read " << argv[1] << "\n";
    return 1;
  }
  // Every fifth game's positions are held out.
  std::vector<Sample> fit;
  std::vector<Sample> held;
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Sample s;
    long long game = 0;
    if (!(fields >> game >> s.result)) continue;
    for (double v; fields >> v;) s.x.push_back(v);
    if (n == 0) n = s.x.size();
    if (s.x.size() != n || n == 0) {
      std::cerr << "perna_fit_evaluation: a line with " << s.x.size() << " features, not " << n
                << "\n";
      return 1;
    }
    (game % 5 == 4 ? held : fit).push_back(std::move(s));
  }
  if (fit.empty()) {
    std::cerr << "perna_fit_evaluation: no positions in " << argv[1] << "\n";
    return 1;
  }
  const std::vector<double> w = Fit(fit, n);
  std::printf("positions: %zu fitted, %zu held out\n", fit.size(), held.size());
  std::printf("log loss, held out: %.5f (a coin: %.5f)\n", LogLoss(held, w),
              LogLoss(held, std::vector<double>(n, 0.0)));
  std::printf("weights: {");
  for (size_t i = 0; i < n; ++i) std::printf("%s%.4f", i ? ", " : "", w[i]);
  std::printf("}\n");
  return 0;
}
