#pragma once

#include "RecognitionIconTile.h"

namespace zentrope {

// The small purple QR-code tile at the start of a QR-code row.
class RecognitionMiniIconTile : public RecognitionIconTile {
public:
    explicit RecognitionMiniIconTile(QWidget* parent = nullptr);
};

} // namespace zentrope
