.pragma library
.import "ChartsData.js" as ChartsData

// A line chart on a QML 2D canvas: value scale at the right with horizontal grid lines, time tick
// labels under their points, filled areas, and a tooltip with a guide line for the hovered points.
// Drawn at its final state at once. `chart` holds datasets, labels {full, ticks}, options and scale.

function _font(size, family) {
    return size + "px " + family
}

// Where everything goes for a canvas of width by height.
function layout(ctx, chart, width, height) {
    const o = chart.options
    ctx.font = _font(o.scaleFontSize, o.scaleFontFamily)
    let labelWidth = 0
    for (const label of chart.scale.labels)
        labelWidth = Math.max(labelWidth, ctx.measureText(label).width)
    const left = 4
    const right = Math.max(left + 1, width - labelWidth - 10)
    const top = Math.ceil(o.scaleFontSize / 2) + 2
    const base = Math.max(top + 1, height - o.scaleFontSize - 12)
    const n = chart.datasets.length > 0 ? chart.datasets[0].data.length : 0
    const xs = []
    for (let i = 0; i < n; ++i)
        xs.push(n > 1 ? left + i * (right - left) / (n - 1) : left)
    const range = chart.scale.top - chart.scale.bottom
    const y = function(value) {
        return base - (value - chart.scale.bottom) / (range > 0 ? range : 1) * (base - top)
    }
    return { left: left, right: right, top: top, base: base, xs: xs, y: y, labelWidth: labelWidth }
}

// The indices of the points within the hit radius of the mouse's horizontal position.
function hoveredPoints(geometry, mouseX, hitRadius) {
    const out = []
    if (mouseX === undefined || mouseX === null || mouseX < 0)
        return out
    for (let i = 0; i < geometry.xs.length; ++i) {
        if (Math.abs(geometry.xs[i] - mouseX) <= hitRadius)
            out.push(i)
    }
    return out
}

function _line(ctx, x1, y1, x2, y2) {
    ctx.beginPath()
    ctx.moveTo(x1, y1)
    ctx.lineTo(x2, y2)
    ctx.stroke()
}

function _drawScale(ctx, chart, g) {
    const o = chart.options
    ctx.lineWidth = 1
    ctx.font = _font(o.scaleFontSize, o.scaleFontFamily)
    ctx.textBaseline = "middle"
    ctx.textAlign = "left"
    const steps = chart.scale.labels.length - 1
    for (let i = 0; i <= steps; ++i) {
        const value = chart.scale.bottom + i * chart.scale.step
        const yy = Math.round(g.y(value)) + 0.5
        ctx.strokeStyle = i === 0 ? o.scaleLineColor : o.scaleGridLineColor
        _line(ctx, g.left, yy, g.right, yy)
        ctx.fillStyle = o.scaleFontColor
        ctx.fillText(chart.scale.labels[i], g.right + 6, yy)
    }
    // The vertical scale line beside the value labels; no vertical grid lines.
    ctx.strokeStyle = o.scaleLineColor
    _line(ctx, Math.round(g.right) + 0.5, g.top, Math.round(g.right) + 0.5, g.base + 5)

    // Tick marks and labels only under points with a label; the last one moved left.
    ctx.textAlign = "center"
    ctx.textBaseline = "top"
    let last = -1
    for (let i = 0; i < g.xs.length; ++i) {
        if (chart.labels.ticks[i])
            last = i
    }
    for (let i = 0; i < g.xs.length; ++i) {
        const tick = chart.labels.ticks[i]
        if (!tick)
            continue
        const x = Math.round(g.xs[i]) + 0.5
        ctx.strokeStyle = o.scaleLineColor
        _line(ctx, x, g.base, x, g.base + 5)
        ctx.fillStyle = o.scaleFontColor
        ctx.fillText(tick, i === last ? x - o.lastLabelShift : x, g.base + 6)
    }
}

function _drawSeries(ctx, chart, g) {
    const o = chart.options
    for (const set of chart.datasets) {
        if (set.data.length === 0)
            continue
        ctx.beginPath()
        ctx.moveTo(g.xs[0], g.base)
        for (let i = 0; i < set.data.length; ++i)
            ctx.lineTo(g.xs[i], g.y(set.data[i]))
        ctx.lineTo(g.xs[set.data.length - 1], g.base)
        ctx.closePath()
        ctx.fillStyle = set.fillColor
        ctx.fill()

        ctx.beginPath()
        for (let i = 0; i < set.data.length; ++i) {
            if (i === 0)
                ctx.moveTo(g.xs[i], g.y(set.data[i]))
            else
                ctx.lineTo(g.xs[i], g.y(set.data[i]))
        }
        ctx.lineWidth = o.datasetStrokeWidth
        ctx.strokeStyle = set.strokeColor
        ctx.stroke()
    }
}

// The tooltip of point i: title and one line per series.
function tooltip(chart, i) {
    const lines = chart.datasets.map(function(set) {
        return { color: set.strokeColor, text: set.label + ": " + set.data[i] }
    })
    return { index: i, title: ChartsData.tooltipTitle(chart.labels, i, chart.options.timeRanges), lines: lines }
}

function _drawTooltip(ctx, chart, g, points, width, height) {
    const o = chart.options
    const i = points[0]
    const x = g.xs[i]
    ctx.lineWidth = 1
    ctx.strokeStyle = o.guideLineColor
    _line(ctx, Math.round(x) + 0.5, g.top, Math.round(x) + 0.5, g.base)

    let meanY = 0
    for (const p of points) {
        for (const set of chart.datasets) {
            const yy = g.y(set.data[p])
            meanY += yy
            ctx.beginPath()
            ctx.arc(g.xs[p], yy, o.pointDotRadius, 0, 2 * Math.PI)
            ctx.fillStyle = set.pointHighlightStroke
            ctx.fill()
            ctx.lineWidth = 1
            ctx.strokeStyle = set.strokeColor
            ctx.stroke()
        }
    }
    meanY /= points.length * Math.max(1, chart.datasets.length)

    const tip = tooltip(chart, i)
    const pad = o.tooltipXPadding
    const lineHeight = o.tooltipFontSize + 4
    const dot = o.tooltipFontSize - 2
    ctx.font = "normal " + _font(o.tooltipTitleFontSize, o.scaleFontFamily)
    let boxWidth = ctx.measureText(tip.title).width
    ctx.font = _font(o.tooltipFontSize, o.scaleFontFamily)
    for (const line of tip.lines)
        boxWidth = Math.max(boxWidth, dot + 4 + ctx.measureText(line.text).width)
    boxWidth = Math.ceil(boxWidth + 2 * pad)
    const boxHeight = 2 * o.tooltipYPadding + o.tooltipTitleFontSize + 4 + tip.lines.length * lineHeight
    // The box and its 1-pixel border (one pixel more to the right and below) stay inside the canvas.
    let bx = Math.round(x + o.tooltipCaretSize)
    if (bx + boxWidth + 1 > width)
        bx = Math.round(x - o.tooltipCaretSize - boxWidth)
    bx = Math.max(0, bx)
    const by = Math.round(Math.min(Math.max(0, meanY - boxHeight / 2), Math.max(0, height - boxHeight - 1)))
    tip.box = { x: bx, y: by, width: boxWidth + 1, height: boxHeight + 1 }

    ctx.fillStyle = o.tooltipFillColor
    ctx.fillRect(bx, by, boxWidth, boxHeight)
    ctx.strokeStyle = o.tooltipBorderColor
    ctx.strokeRect(bx + 0.5, by + 0.5, boxWidth, boxHeight)

    ctx.textAlign = "left"
    ctx.textBaseline = "top"
    ctx.fillStyle = o.tooltipTitleFontColor
    ctx.font = o.tooltipTitleFontStyle + " " + _font(o.tooltipTitleFontSize, o.scaleFontFamily)
    ctx.fillText(tip.title, bx + pad, by + o.tooltipYPadding)
    ctx.font = _font(o.tooltipFontSize, o.scaleFontFamily)
    for (let l = 0; l < tip.lines.length; ++l) {
        const ly = by + o.tooltipYPadding + o.tooltipTitleFontSize + 4 + l * lineHeight
        ctx.fillStyle = tip.lines[l].color
        ctx.fillRect(bx + pad, ly + 1, dot, dot)
        ctx.fillStyle = o.tooltipFontColor
        ctx.fillText(tip.lines[l].text, bx + pad + dot + 4, ly)
    }
    return tip
}

// Draws the whole chart; `mouse` is the last mouse position or null. Returns the shown tooltip or null.
function draw(ctx, chart, width, height, mouse) {
    ctx.save()
    ctx.clearRect(0, 0, width, height)
    const g = layout(ctx, chart, width, height)
    _drawScale(ctx, chart, g)
    _drawSeries(ctx, chart, g)
    const points = hoveredPoints(g, mouse ? mouse.x : -1, chart.options.pointHitDetectionRadius)
    const tip = points.length > 0 ? _drawTooltip(ctx, chart, g, points, width, height) : null
    ctx.restore()
    return tip
}
