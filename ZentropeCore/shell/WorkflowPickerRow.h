#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;

namespace zentrope {

// One workflow in the picker: its name, "Default" when it is the default one, and the accent
// fill while highlighted. A press chooses it at once.
class WorkflowPickerRow : public QWidget {
public:
    WorkflowPickerRow(const QUuid& id, const QString& name, bool isDefault, QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }
    bool isDefault() const { return isDefault_; }
    bool isHighlighted() const { return isHighlighted_; }
    void setHighlighted(bool highlighted);
    QString name() const;

    std::function<void(const QUuid&)> onChoose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAppearance();

    QUuid id_;
    bool isDefault_;
    bool isHighlighted_ = false;
    QLabel* nameLabel_;
    QLabel* defaultLabel_;
};

} // namespace zentrope
