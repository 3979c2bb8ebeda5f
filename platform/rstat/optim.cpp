// Bounded minimisation through L-BFGS-B 3.0 (Debian's liblbfgsb), driven
// as R's optim drives its own copy: the reverse-communication loop of
// setulb asks for the objective and gradient ("FG"), reports each new
// iterate ("NEW_X") and ends with convergence, a warning or an error.
#include "platform/rstat/rstat.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// The Fortran routine, by reference; the two character arguments carry
// their lengths as hidden trailing arguments.
extern "C" void setulb_(const int* n, const int* m, double* x, const double* l, const double* u,
                        const int* nbd, double* f, double* g, const double* factr,
                        const double* pgtol, double* wa, int* iwa, char* task, const int* iprint,
                        char* csave, int* lsave, int* isave, double* dsave, size_t task_len,
                        size_t csave_len);

namespace {

constexpr size_t kTextLen = 60;

void SetText(char* text, const char* value)
{
    std::memset(text, ' ', kTextLen);
    std::memcpy(text, value, std::strlen(value));
}

bool Starts(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The record's message: the task text without its trailing blanks.
void SetMessage(optim_param* p, const char* text, size_t len)
{
    while (len > 0 && text[len - 1] == ' ')
        --len;
    if (len > sizeof p->msg - 1) len = sizeof p->msg - 1;
    std::memcpy(p->msg, text, len);
    p->msg[len] = '\0';
}

// L-BFGS-B writes some of its diagnoses to Fortran unit 6, standard output,
// whatever iprint asks (the line search's "ascent direction in projection
// gd = ..."); a library of the program prints nothing to the terminal. While
// the optimiser runs, standard output goes to /dev/null, and the Fortran
// unit (buffered when the output is no terminal) is flushed there before
// standard output is given back.
class QuietStandardOutput
{
public:
    QuietStandardOutput()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        if (m_saved < 0) return;
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
            if (null >= 0) ::close(null);
            ::close(m_saved);
            m_saved = -1;
            return;
        }
        ::close(null);
    }
    ~QuietStandardOutput()
    {
        if (m_saved < 0) return;
        // The Fortran runtime's FLUSH, found in the process (liblbfgsb
        // brought it); without it the unit is unbuffered or nothing is due.
        using Flush = void (*)(const int*);
        static const auto flush =
            reinterpret_cast<Flush>(::dlsym(RTLD_DEFAULT, "_gfortran_flush_i4"));
        const int unit = 6;
        if (flush) flush(&unit);
        std::fflush(stdout);
        (void)::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int m_saved = -1;
};

int Finish(optim_param* p, int code, const char* message)
{
    p->fail = code;
    SetMessage(p, message, std::strlen(message));
    return code;
}

} // namespace

extern "C" int r_optim(int n, double* x, optim_param* p, const char* method)
{
    if (!p) return 52;
    p->value = 0.0;
    p->fncount = p->grcount = 0;
    if (!method || std::strcmp(method, "L-BFGS-B") != 0) return Finish(p, 52, "unknown method");
    if (n < 1 || !x || !p->fn || !p->gr || !p->lower || !p->upper || !p->nbd)
        return Finish(p, 52, "incomplete parameters");
    const double fnscale = p->fnscale != 0.0 ? p->fnscale : 1.0;
    const int m = p->lmm > 0 ? p->lmm : 5;
    const size_t un = size_t(n);

    // The optimiser works on x / parscale; the callers see unscaled values.
    std::vector<double> scale(un, 1.0), xs(un), lower(un), upper(un), gs(un, 0.0), xu(un), gu(un);
    std::vector<int> nbd(un);
    for (size_t i = 0; i < un; ++i) {
        if (p->parscale && p->parscale[i] != 0.0) scale[i] = p->parscale[i];
        xs[i] = x[i] / scale[i];
        lower[i] = p->lower[i] / scale[i];
        upper[i] = p->upper[i] / scale[i];
        nbd[i] = p->nbd[i];
        if (nbd[i] < 0 || nbd[i] > 3) return Finish(p, 52, "bad bound kind");
    }
    auto unscale = [&](const double* v) {
        for (size_t i = 0; i < un; ++i)
            xu[i] = v[i] * scale[i];
    };

    std::vector<double> wa((2 * size_t(m) + 5) * un + 11 * size_t(m) * size_t(m) + 8 * size_t(m));
    std::vector<int> iwa(3 * un);
    int isave[44] = {};
    double dsave[29] = {};
    int lsave[4] = {};
    char task[kTextLen];
    char csave[kTextLen];
    SetText(task, "START");
    std::memset(csave, ' ', kTextLen);
    const int iprint = -1;
    const double factr = p->factr;
    const double pgtol = p->pgtol;
    double f = 0.0;
    int iter = 0;
    int code = 0;
    const QuietStandardOutput quiet;
    for (;;) {
        setulb_(&n, &m, xs.data(), lower.data(), upper.data(), nbd.data(), &f, gs.data(), &factr,
                &pgtol, wa.data(), iwa.data(), task, &iprint, csave, lsave, isave, dsave, kTextLen,
                kTextLen);
        if (Starts(task, "FG")) {
            unscale(xs.data());
            f = p->fn(n, xu.data(), p) / fnscale;
            if (!std::isfinite(f)) {
                code = 52;
                SetText(task, "L-BFGS-B needs finite values of 'fn'");
                break;
            }
            p->gr(n, xu.data(), gu.data(), p);
            for (size_t i = 0; i < un; ++i)
                gs[i] = gu[i] * scale[i] / fnscale;
        } else if (Starts(task, "NEW_X")) {
            if (++iter > p->maxit) {
                code = 1;
                break;
            }
        } else if (Starts(task, "WARN")) {
            code = 51;
            break;
        } else if (Starts(task, "CONV")) {
            break;
        } else {
            // "ERROR", "ABNORMAL_LINE_SEARCH" and anything unforeseen.
            code = 52;
            break;
        }
    }
    unscale(xs.data());
    for (size_t i = 0; i < un; ++i)
        x[i] = xu[i];
    p->value = f * fnscale;
    p->fncount = p->grcount = isave[33];
    p->fail = code;
    SetMessage(p, task, kTextLen);
    return code;
}
