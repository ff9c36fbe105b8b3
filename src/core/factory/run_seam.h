// RunSeam: where a programming run lets the one who started it look in, between the data and
// the catalogue. Example: f.Function_Auto(&seam); the run calls seam.data_written() first.
#pragma once

namespace kadexa::factory {

class RunSeam {
public:
    virtual ~RunSeam() = default;
    // Every data sector is written; false: the catalogue is not written and the run fails.
    [[nodiscard]] virtual bool data_written() = 0;
    // The FAT sector, and on mapped cards the mapping table, are written.
    virtual void catalogue_written() = 0;
};

}  // namespace kadexa::factory
