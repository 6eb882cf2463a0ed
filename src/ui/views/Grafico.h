#pragma once
// The chart widget of the analysis windows: draws a views::ChartModel (the
// ordered item list) on a QCustomPlot through one plottable, and adds what the
// user does with the mouse: rectangle zoom, pan, the zoom stack, position
// tracking and the click that picks the nearest drawn item.
//
// Usage: draw into model() (setDataColor, moveTo, drawTo, markAt, putMarker,
// scaleX().setRange ...), then call replot(). Ranges changed by zoom or pan are
// written back into the model's scales.
//
// ComandosGrafico (below) holds the view commands of a chart as ready QActions
// with their captions, checks and enabled states, for a window to put in its menus.
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "views/chartmodel.h"

class QAction;
class QCustomPlot;
class QMenu;
class QImage;
class QPagedPaintDevice;

namespace tarvo::ui {

class ChartPlottable;

class Grafico : public QWidget {
    Q_OBJECT
public:
    enum class MouseMode { None, Pan, ZoomWindow };

    explicit Grafico(QWidget* parent = nullptr);
    ~Grafico() override;

    views::ChartModel& model() { return model_; }
    const views::ChartModel& model() const { return model_; }
    // Shorthands for the model's scales.
    views::TScale& scaleX() { return model_.scaleX(); }
    views::TScale& scaleY() { return model_.scaleY(); }

    // Applies the model (items, ranges, axis types, labels, grid) and repaints.
    void replot();

    // ---- look
    // Axis captions, e.g. "Vazão (m³/s)" and "Cota (cm)" (also kept in the scales).
    void setAxisCaptions(const QString& x, const QString& y);
    // Minimum margins around the plotting area; they grow when tick labels and
    // captions need more room. Default 40, 20, 20, 35.
    void setMargins(int left, int right, int top, int bottom);
    // Colour of the plotting area (default: the button face colour).
    void setBackgroundColor(const QColor& c);
    QColor backgroundColor() const;
    // Colour around the plotting area (default: the window colour).
    void setOuterColor(const QColor& c);
    void setGridStyle(views::GridStyle g);  // shorthand for model + replot
    void setGridColor(const QColor& c);     // shorthand for model + replot
    // Linear (decimals as given) or logarithmic (automatic decimals) axes; replots.
    void setLinearX(int decimals = 2);
    void setLogX();
    void setLinearY(int decimals = 2);
    void setLogY();

    // ---- mouse
    MouseMode mouseMode() const { return mode_; }
    void setMouseMode(MouseMode m);
    // Last mouse position in chart units, kept while no mouse mode is active and
    // the pointer is inside the plotting area.
    std::optional<QPointF> lastMousePosition() const { return lastPos_; }
    void setLastMousePosition(const QPointF& p) { lastPos_ = p; }
    void clearLastMousePosition() { lastPos_.reset(); }
    // Index of the item nearest (in pixels) to the last mouse position.
    std::optional<std::size_t> nearestToLastPosition() const;
    // Pixel rectangle of the plotting area inside plotWidget().
    QRectF plotArea() const;
    // Pixel position (in plotWidget()) of a value pair.
    QPointF toPixel(double x, double y) const;

    // ---- zoom stack
    // Stores the current view and enters zoom-window mode (false, and nothing
    // happens, when 100 views are stored).
    bool zoomIn();
    // Restores the last stored view and repaints (false when the stack is empty).
    bool zoomOut();
    int zoomDepth() const { return model_.zoomStack().depth(); }
    void clearZoom() { model_.zoomStack().clear(); }

    // ---- pictures
    // The chart as it shows now.
    QImage image() const;
    // Saves the chart in the format the file extension names: ".png", ".bmp"
    // (pictures of the chart's size, or `largura` x `altura` pixels when both
    // are given), ".svg" and ".pdf" (drawn as vectors). False when the
    // extension is none of these or the file cannot be written.
    bool saveImage(const QString& path, int largura = 0, int altura = 0) const;
    // Asks for a file with the save dialog (caption `titulo`, empty name,
    // filters BMP, PNG, SVG and PDF, BMP first; the extension follows the
    // filter when left out) and saves the chart there. False when cancelled
    // or not written (with a message then).
    bool salvarFigura(const QString& titulo);
    // Draws a page on a printer or PDF writer: the lines of `cabecalho`
    // (the first in bold) at the top, the chart below them over the rest of
    // the page. False when the device cannot be painted on.
    bool desenharPagina(QPagedPaintDevice* dispositivo, const QStringList& cabecalho) const;
    // Puts the chart's picture on the clipboard.
    void copyToClipboard() const;
    // Puts the picture of any widget's client area (e.g. a whole analysis
    // screen) on the clipboard and says "Figura copiada para área de tranferência".
    static void copiarFigura(QWidget* area);

    // ---- popup menu of the chart: "Zoom &In", "&Voltar zoom" (F3); a window may
    // add its own actions to it.
    QMenu* popupMenu() const { return popup_; }
    QAction* popupZoomIn() const { return popZoomIn_; }
    QAction* popupZoomOut() const { return popZoomOut_; }
    // By default the popup's items run zoomIn()/zoomOut() and follow the stack
    // (zoom in while below 100 views, back while views are stored). A window
    // that manages their states itself (ComandosGrafico) turns this off.
    void setManagePopupStates(bool on);

    // The QCustomPlot inside (for tests and mouse simulation).
    QWidget* plotWidget() const;

signals:
    // A click on the chart (press and release without dragging). `nearest` is
    // the index of the item nearest to the last mouse position, or -1 when a
    // mouse mode is active or nothing is drawn.
    void clicked(qint64 nearest);
    // Mouse moved inside the plotting area with no mouse mode active (chart units).
    void mouseMoveInChart(double x, double y);
    // A rectangle zoom or a pan drag has ended; `wasPan` tells which. After a
    // rectangle zoom the mouse mode is back to none.
    void zoomPan(bool wasPan);
    // The zoom stack changed (push or pop): menus may update their states.
    void zoomStackChanged(int depth);

private:
    void syncAxes();
    void onRangeChanged();
    void onMousePress(QPoint p);
    void onMouseMove(QPoint p);
    void onMouseRelease(QPoint p);
    void onRectZoom(const QRect& r);
    void showPopup(const QPoint& pos);

    views::ChartModel model_;
    QCustomPlot* plot_ = nullptr;
    ChartPlottable* plottable_ = nullptr;
    MouseMode mode_ = MouseMode::None;
    std::optional<QPointF> lastPos_;
    QPoint pressPos_;
    bool pressed_ = false;
    bool dragged_ = false;
    bool syncing_ = false;
    QMenu* popup_ = nullptr;
    QAction* popZoomIn_ = nullptr;
    QAction* popZoomOut_ = nullptr;
    QAction* popSalvar_ = nullptr;
    int minMargins_[4] = {40, 20, 20, 35}; // left, right, top, bottom
    bool managePopup_ = true;
};

// The view commands of an analysis chart, as QActions with the menu captions,
// checks and enabled states of the analysis screen. The window puts the actions
// in its menus; each action runs the matching handler below.
class ComandosGrafico : public QObject {
    Q_OBJECT
public:
    // `areaCopia`: the widget whose picture "Copiar figura" copies (the screen);
    // the chart itself when null.
    ComandosGrafico(Grafico* grafico, QWidget* areaCopia = nullptr);

    // Back to the opening state: no grid, empty zoom stack, no pan, no mouse
    // mode, linear axes with 0 decimals; auxiliary axis items follow the model.
    void reiniciar();
    // Refreshes the "Traçar auxiliares" items from the model's pairs.
    void atualizarAuxiliares();

    // "&Grades"
    QAction* om_LinhasSolidas;   // "Linhas &sólidas"
    QAction* om_LinhasTracejadas; // "Linhas &tracejadas"
    QAction* om_Pontos;          // "&Pontos"
    QAction* om_SemLinhas;       // "&Sem linhas"
    // "&Zoom"
    QAction* om_ZoomIn;          // "Zoom &In"
    QAction* om_ZoomOut;         // "Zoom &Out"
    // "&Eixos" -> "Cota" / "Vazão"
    QAction* om_LinearY;         // "&Decimal"
    QAction* om_logY;            // "&Logarítmico"
    QAction* om_linearX;         // "&Decimal"
    QAction* om_logX;            // "&Logarítmico"
    // "Traçar auxiliares": eight information items, then "Criar novo eixo"
    std::array<QAction*, views::ChartModel::MaxAuxiliaryAxes> om_Auxiliares{};
    QAction* Criarnovoeixo1;     // "Criar novo eixo"
    // "Gráfico"
    QAction* mnuPan;             // "Pan" (checkable)
    QAction* Cordefundo1;        // "Cor de fundo"
    // "&Curva Tarvo"
    QAction* Salvarfigura1;      // "Copiar figura"

    // Menus built from the actions above, for a window that wants them as is:
    // "&Grades", "&Zoom", "&Eixos" (with "Cota", "Vazão", "Traçar auxiliares")
    // and "Gráfico" (with "Pan", "Cor de fundo").
    QMenu* criarMenuGrades(QWidget* parent);
    QMenu* criarMenuZoom(QWidget* parent);
    QMenu* criarMenuEixos(QWidget* parent);
    QMenu* criarMenuGrafico(QWidget* parent);

    // Handlers (public so that tests and other windows can run them).
    void om_LinhasSolidasClick();
    void om_LinhasTracejadasClick();
    void om_PontosClick();
    void om_SemLinhasClick();
    void om_ZoomInClick();   // also the popup's "Zoom &In"
    void om_ZoomOutClick();  // also the popup's "&Voltar zoom"
    void GraficoZoomPan(bool wasPan);
    void mnuPanClick();
    void om_LinearYClick();
    void om_logYClick();
    void om_linearXClick();
    void om_logXClick();
    // Asks X and Y with the number input and draws the pair; refuses a ninth
    // with "Gráfico já possui o limite de eixos (8)". False when nothing drawn.
    bool Criarnovoeixo1Click();
    // Draws the pair (x, y) without asking: marker off, pair, marker back.
    bool criarEixo(double x, double y);
    void Cordefundo1Click();
    void Salvarfigura1Click();

signals:
    // Something drawn or the view changed (for windows that mirror the chart).
    void alterado();

private:
    void marcarGrade(QAction* a, views::GridStyle g);
    void atualizarZoom();

    Grafico* g_;
    QWidget* area_;
};

} // namespace tarvo::ui
