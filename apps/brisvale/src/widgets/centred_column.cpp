#include "widgets/centred_column.h"

#include <QHBoxLayout>

namespace brisvale {

CentredColumn::CentredColumn(QWidget* child, int maxWidth, QWidget* parent) : QWidget(parent), child_(child) {
  child_->setMaximumWidth(maxWidth);
  QSizePolicy policy = child_->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Expanding);
  child_->setSizePolicy(policy);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The child takes the width first; once it is at its maximum the two stretches share the rest.
  row->addStretch(0);
  row->addWidget(child_, 1);
  row->addStretch(0);
}

}  // namespace brisvale
