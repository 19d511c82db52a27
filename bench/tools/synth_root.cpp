// Makes the clean synthetic national data set the summary benches run on in
// an install root that stays, for runs of the programs by hand:
//   quenvar_synth_root ROOT [schools]
#include "national.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace qv;
    if (argc < 2) {
        std::cerr << "usage: quenvar_synth_root ROOT [schools]\n";
        return 2;
    }
    const int schools = argc > 2 ? std::atoi(argv[2]) : 3000;
    model::prepareRoot(argv[1]);
    synth::makeNational(synth::Options{schools, 50, 1, {}, false});
    synth::markNational();
    if (!engine::Table::exists(model::tablePath("dqdm1")))
        bench::firstRecord("dqdm1", "distcode", "110108");
    std::cout << argv[1] << ": " << schools << " schools\n";
    return 0;
}
