.pragma library

// Chart settings, data reduction, value scale and time labels of the traffic charts. Pure
// functions: "now" is always an argument, so a fixed clock gives fixed labels.

var defaults = {
    datasetOneLength: 60,
    datasetTwoLength: 1440,
    datasetThreeLength: 600,
    dataCalibre2: 5,
    dataCalibre3: 2,
    scaleLabelsEveryMinutes: 15,
    scaleLabelsEveryHours: 6,
    scaleLabelsEveryMinutes3: 2,
}

var commonOptions = {
    scaleShowLabels: true,
    scaleLabel: "<%=value%>",
    scaleFontSize: 10,
    scaleFontFamily: "'Helvetica Neue', 'Helvetica', 'Arial', sans-serif",
    scaleFontColor: "#666",
    scaleLineColor: "rgba(0,0,0,.1)",
    scaleGridLineColor: "rgba(0,0,0,.05)",
    scaleShowVerticalLines: false,
    scaleShowHorizontalLines: true,
    tickMarksOnlyUnderLabels: true,
    pointHitDetectionRadius: 1,
    tooltipFillColor: "rgba(255,255,255,0.8)",
    tooltipFontColor: "#333",
    tooltipFontSize: 12,
    tooltipTitleFontColor: "#333",
    tooltipTitleFontSize: 11,
    tooltipTitleFontStyle: "normal",
    tooltipBorderColor: "#7bb026",
    tooltipXPadding: 6,
    tooltipYPadding: 6,
    tooltipCornerRadius: 0,
    tooltipCaretSize: 10,
    maxValueForDecimals: 10,
    decimals: 2,
    datasetStrokeWidth: 1.5,
    pointDotRadius: 4,
    guideLineColor: "rgba(0, 0, 0, .2)",
    lastLabelShift: 12,
    animation: false,
}

function _merge(base, extra) {
    const out = {}
    for (const k in base)
        out[k] = base[k]
    for (const k in extra)
        out[k] = extra[k]
    return out
}

// Options of one chart: 'statistics1', 'statistics2' or 'vpnconnection'.
function chartOptions(chartId) {
    switch (chartId) {
    case "statistics1": return _merge(commonOptions, { chartId: chartId, scaleSteps: 2, timeRanges: false })
    case "statistics2": return _merge(commonOptions, { chartId: chartId, scaleSteps: 2, timeRanges: true })
    case "vpnconnection": return _merge(commonOptions, { chartId: chartId, scaleSteps: 5, timeRanges: false })
    }
    return _merge(commonOptions, { chartId: chartId, scaleSteps: 2, timeRanges: false })
}

function _zeros(n) {
    const out = []
    for (let i = 0; i < n; ++i)
        out.push(0)
    return out
}

// The two series of a chart, all zeros, with the page background as the statistics fill.
function chartData(chartId, background) {
    const n = pointsDrawn(chartId)
    if (chartId === "vpnconnection") {
        return [
            { label: "Download speed", strokeColor: "#7bb026", fillColor: "#7bb026", pointStrokeColor: "white",
              pointHighlightStroke: "rgba(123, 176, 38, 0.3)", data: _zeros(n) },
            { label: "Upload speed", strokeColor: "#4199d7", fillColor: "#4199d7", pointStrokeColor: "black",
              pointHighlightStroke: "rgba(65, 153, 215, .3)", data: _zeros(n) },
        ]
    }
    const fill = background !== undefined ? background : "transparent"
    return [
        { label: "Input", strokeColor: "#7bb026", fillColor: fill, pointStrokeColor: "white",
          pointHighlightStroke: "rgba(123, 176, 38, 0.3)", data: _zeros(n) },
        { label: "Output", strokeColor: "#4199d7", fillColor: fill, pointStrokeColor: "black",
          pointHighlightStroke: "rgba(65, 153, 215, .3)", data: _zeros(n) },
    ]
}

function dataLength(chartId) {
    switch (chartId) {
    case "statistics1": return defaults.datasetOneLength
    case "statistics2": return defaults.datasetTwoLength
    case "vpnconnection": return defaults.datasetThreeLength
    }
    return 0
}

function reductionLevel(chartId) {
    switch (chartId) {
    case "statistics2": return defaults.dataCalibre2
    case "vpnconnection": return defaults.dataCalibre3
    }
    return 1
}

function pointsDrawn(chartId) {
    return Math.floor(dataLength(chartId) / reductionLevel(chartId))
}

// Padded at the front with the first value, or cut to the newest `length` values.
function align(list, length) {
    const values = list ? Array.from(list) : []
    if (values.length >= length)
        return values.slice(values.length - length)
    const first = values.length > 0 ? values[0] : 0
    const out = []
    for (let i = values.length; i < length; ++i)
        out.push(first)
    return out.concat(values)
}

// One value per group of `level`: the middle value, or the mean of the two middle ones.
function compress(list, level) {
    if (level <= 1)
        return Array.from(list)
    const out = []
    for (let i = 0; i + level <= list.length; i += level) {
        if (level % 2 === 0)
            out.push((list[i + level / 2 - 1] + list[i + level / 2]) / 2)
        else
            out.push(list[i + (level - 1) / 2])
    }
    return out
}

function scaleValues(list, ratio) {
    return list.map(function(v) { return Math.round(Number(v) / ratio * 100) / 100 })
}

// Raw values to drawn points: aligned, reduced, divided and rounded.
function prepare(chartId, list, length, ratio) {
    return scaleValues(compress(align(list, length), reductionLevel(chartId)), ratio)
}

// The value scale: bottom, top, the step and the labels. A flat series would give a zero range
// (log10(0) is -Infinity), so then the scale starts at 0.
function valueScale(values, steps, maxValueForDecimals, decimals) {
    const maxDecimals = maxValueForDecimals !== undefined ? maxValueForDecimals : 10
    const places = decimals !== undefined ? decimals : 2
    let top = 1
    let bottom = Infinity
    for (const v of values) {
        if (v > top)
            top = v
        if (v < bottom)
            bottom = v
    }
    if (!isFinite(bottom) || bottom >= top)
        bottom = Math.min(0, isFinite(bottom) ? bottom : 0)
    const magnitude = Math.pow(10, Math.floor(Math.log(top - bottom) / Math.LN10))
    bottom = Math.floor(bottom / magnitude) * magnitude
    top = Math.ceil(top / magnitude) * magnitude
    const step = (top - bottom) / steps
    const fixed = top <= maxDecimals ? places : 0
    const labels = []
    for (let i = 0; i <= steps; ++i)
        labels.push((bottom + i * step).toFixed(fixed))
    return { bottom: bottom, top: top, step: step, steps: steps, labels: labels }
}

function _two(n) { return (n < 10 ? "0" : "") + n }

// Per point a full label {date, time} for the tooltip and a tick label, mostly empty. The reduced
// charts have one label more than points: the last one is "now".
function timeLabels(chartId, now, locale) {
    const loc = locale !== undefined ? locale : Qt.locale()
    const moments = []
    const nowMs = now.getTime()
    if (chartId === "statistics1") {
        for (let k = defaults.datasetOneLength - 1; k >= 0; --k)
            moments.push(new Date(nowMs - k * 60000))
    } else if (chartId === "statistics2") {
        const nearDate = new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours(),
                                  now.getMinutes() - now.getMinutes() % 5, 0, 0)
        for (let k = pointsDrawn(chartId); k >= 2; --k)
            moments.push(new Date(nearDate.getTime() - k * 300000))
        moments.push(nearDate, new Date(nowMs))
    } else if (chartId === "vpnconnection") {
        const nearMs = Math.floor(nowMs / 1000) * 1000 - (Math.floor(nowMs / 1000) % 2) * 1000
        for (let k = pointsDrawn(chartId); k >= 2; --k)
            moments.push(new Date(nearMs - k * 2000))
        moments.push(new Date(nearMs), new Date(nowMs))
    }
    const timeFormat = chartId === "vpnconnection" ? "hh:mm:ss" : "hh:mm"
    const full = []
    const ticks = []
    for (let i = 0; i < moments.length; ++i) {
        const t = moments[i]
        full.push({ date: t.toLocaleString(loc, "dddd, MMM dd"), time: t.toLocaleString(loc, timeFormat) })
        let tick = ""
        const h = t.getHours(), m = t.getMinutes(), s = t.getSeconds()
        if (chartId === "statistics1") {
            if (m % defaults.scaleLabelsEveryMinutes === 0)
                tick = _two(h) + ":" + _two(m)
        } else if (chartId === "statistics2") {
            if (m === 0 && h === 0)
                tick = t.toLocaleString(loc, "dd MMM")
            else if (m === 0 && h % defaults.scaleLabelsEveryHours === 0)
                tick = _two(h) + ":00"
        } else if (chartId === "vpnconnection") {
            if (i < moments.length - 2 && m % defaults.scaleLabelsEveryMinutes3 === 0 && s === 0)
                tick = _two(h) + ":" + _two(m)
        }
        ticks.push(tick)
    }
    return { full: full, ticks: ticks }
}

// The tooltip title of point i: date and time, or with time ranges the previous point's time too.
function tooltipTitle(labels, i, timeRanges) {
    const label = labels.full[i]
    if (!label)
        return ""
    if (timeRanges && i > 0)
        return label.date + ", " + labels.full[i - 1].time + " - " + label.time
    return label.date + ", " + label.time
}
